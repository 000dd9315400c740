// A paint of any window asks the main loop to redraw the status strip; the
// toolbar's bubble texts and the menus' help texts come from the string
// table; the static texts of the program's dialogs get their colours here.
#include "screen/message_hook.h"

#include <cstring>
#include <string_view>

#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/toolbar.h"
#include "resources/strings.h"
#include "screen/colors.h"
#include "screen/dialog_ids.h"
#include "screen/status.h"
#include "screen/toolbar.h"
#include "state/app_state.h"

namespace {

constexpr int HELP_TICKS = 9;
// The bubble texts were held in a buffer this long.
constexpr std::size_t BUTTON_TEXT_BUFFER = 20;
constexpr int MENU_TEXT_BUFFER = 48;

// The item number in red, the field names in blue, both on light grey.
LRESULT colourStatic(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id < ITEM_NUMBER_ID || id > WHAT_LABEL_ID) return 0;
  SetTextColor(dc, id == ITEM_NUMBER_ID ? CLR_RED : CLR_BLUE);
  SetBkColor(dc, CLR_LIGHT_GREY);
  return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
}

// The toolbar asks for a button's bubble text: a bubble when bubble help is
// on, otherwise a moment in the message line and no bubble.
void answerBubble(TOOLTIPTEXT& request) {
  std::string text = toolbarButtonText(static_cast<int>(request.hdr.idFrom));
  if (text.size() >= BUTTON_TEXT_BUFFER) text.resize(BUTTON_TEXT_BUFFER - 1);
  request.szText[0] = '\0';
  if (app.bubbleHelp) {
    std::strncpy(request.szText, text.c_str(), sizeof request.szText - 1);
    request.szText[sizeof request.szText - 1] = '\0';
  } else {
    showMessage(text, CLR_DARK_RED, HELP_TICKS);
  }
}

// A menu item or choice line highlighted; id 0 is a menu closing or a
// separator and shows nothing.
void showMenuHelp(UINT id) {
  if (id == 0) return;
  char text[MENU_TEXT_BUFFER];
  LoadString(id, text, MENU_TEXT_BUFFER);
  showMessage(std::string_view(text, std::strlen(text)), CLR_DARK_RED, HELP_TICKS);
}

}  // namespace

LRESULT messageHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      app.redrawPending = true;
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (window == app.mainWindow && header && header->code == TTN_NEEDTEXT) {
        answerBubble(*reinterpret_cast<TOOLTIPTEXT*>(lParam));
      }
      return 0;
    }
    case WM_MENUSELECT:
      showMenuHelp(static_cast<UINT>(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return colourStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return 0;
  }
}
