// The program's message queue: Qt events become messages that the main loop
// and every dialog loop pull with GetMessage, one at a time.
#pragma once

#include "platform/types.h"

// Called for every message that reaches the program's windows, queued or
// sent, before the window's own handling.
using MessageHook = void (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void setMessageHook(MessageHook hook);

// Waits inside Qt's event processing until the queue holds a message.
void GetMessage(MSG& msg);
// Hands a message to its window: the hook sees it, then the default handling
// (which never destroys a window on WM_CLOSE).
void DispatchMessage(const MSG& msg);
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers at once, without the queue.
void SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A periodic timer whose expiries arrive as WM_TIMER with wParam = id.
// An expiry is queued only when none of the same timer is waiting already.
void SetTimer(HWND window, UINT id, UINT periodMs);
void KillTimer(HWND window, UINT id);

// Blocks for ticks of 55 ms. Windows keep painting; input waits in the
// queue and is handled afterwards.
constexpr int TICK_MS = 55;
void waitTicks(long ticks);
