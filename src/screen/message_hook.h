// The hook that sees every message of the program's windows.
#pragma once

#include "platform/types.h"

LRESULT messageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
