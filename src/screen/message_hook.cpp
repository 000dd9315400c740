// A paint of any window asks the main loop to redraw the status strip.
#include "screen/message_hook.h"

#include "shell/app_state.h"

void messageHook(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_PAINT) app.redrawPending = true;
}
