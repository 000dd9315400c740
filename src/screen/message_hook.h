// The hook that sees every message of the program's windows.
#pragma once

#include "platform/types.h"

void messageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
