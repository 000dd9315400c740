// The button table and the toolbar built from it.
#include "screen/toolbar.h"

#include "platform/controls.h"  // window styles
#include "platform/messages.h"
#include "state/app_state.h"

namespace {

constexpr TBBUTTON separator() { return TBBUTTON{0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0}; }
// The k-th button (separators not counted): image k, command 900 + k.
constexpr TBBUTTON button(int k) {
  return TBBUTTON{k, FIRST_BUTTON_ID + k, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, k};
}

// Kind; files; entries; utilities, About, DOS and the clipboard; help, ASCII, exit.
constexpr std::array<TBBUTTON, 24> BUTTONS = {
    separator(), button(0),  separator(), button(1),   button(2),  button(3),
    button(4),   button(5),  button(6),   separator(), button(7),  button(8),
    button(9),   button(10), separator(), button(11),  button(12), button(13),
    button(14),  button(15), separator(), button(16),  button(17), button(18),
};

constexpr int IMAGE_SIZE = 24;
constexpr int BITMAP_COUNT = 24;
constexpr UINT RECORD_SIZE = 12;  // the 16-bit record

}  // namespace

const std::array<TBBUTTON, 24>& toolbarButtons() { return BUTTONS; }

void createToolbar() {
  HWND toolbar = CreateToolbarEx(
      app.mainWindow, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_ADJUSTABLE,
      TOOLBAR_ID, BITMAP_COUNT, nullptr, app.toolbarBitmap, BUTTONS.data(),
      static_cast<int>(BUTTONS.size()), 0, 0, IMAGE_SIZE, IMAGE_SIZE, RECORD_SIZE);
  SendMessage(toolbar, TB_AUTOSIZE, 0, 0);
}
