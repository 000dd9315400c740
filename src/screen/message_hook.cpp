// A paint of any window asks the main loop to redraw the status strip; the
// static texts of the program's dialogs get their colours here.
#include "screen/message_hook.h"

#include "platform/controls.h"
#include "platform/gdi.h"
#include "screen/colors.h"
#include "state/app_state.h"

namespace {

// The item number in red, the field names in blue, both on light grey.
LRESULT colourStatic(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id < 1000 || id > 1003) return 0;
  SetTextColor(dc, id == 1000 ? CLR_RED : CLR_BLUE);
  SetBkColor(dc, CLR_LIGHT_GREY);
  return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
}

}  // namespace

LRESULT messageHook(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      app.redrawPending = true;
      return 0;
    case WM_CTLCOLORSTATIC:
      return colourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return 0;
  }
}
