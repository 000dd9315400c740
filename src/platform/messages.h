// The program's message queue: Qt events become messages that the main loop
// and every dialog loop pull with GetMessage, one at a time.
#pragma once

#include "platform/types.h"

// Called for every message that reaches the program's windows, queued or
// sent, before the window's own handling. Its result answers the layer's
// questions (WM_CTLCOLORSTATIC: the brush); 0 everywhere else.
using MessageHook = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void setMessageHook(MessageHook hook);

// Waits inside Qt's event processing until the queue holds a message.
void GetMessage(MSG& msg);
// Hands a message to its window: the hook sees it, then the default handling
// (which never closes or destroys a window).
void DispatchMessage(const MSG& msg);
void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers at once, without the queue: the hook sees it, then the window
// (a control takes EM_LIMITTEXT, WM_SETFONT, WM_LBUTTONDOWN / WM_LBUTTONUP).
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A periodic timer of one window whose expiries arrive as WM_TIMER with
// wParam = id; timers of different windows never replace each other. An
// expiry is queued only when none of the same timer is waiting already.
// Destroying a window ends its timers.
void SetTimer(HWND window, UINT id, UINT periodMs);
void KillTimer(HWND window, UINT id);

// Blocks for ticks of 55 ms. Windows keep painting; input waits in the
// queue and is handled afterwards.
constexpr int TICK_MS = 55;
void waitTicks(long ticks);

// Whether a mouse button is held down, as far as the presses and releases
// that reached the program's windows tell.
bool mouseButtonsDown();
// Returns once no mouse button is held. Input that arrives meanwhile waits
// in the queue.
void waitUntilButtonsUp();
