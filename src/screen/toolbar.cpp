// The button table and the toolbar built from it.
#include "screen/toolbar.h"

#include "core/index_store.h"
#include "platform/accessible.h"
#include "platform/controls.h"  // window styles
#include "platform/messages.h"
#include "resources/strings.h"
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

// The button texts are the command ids less 100; the first button's text
// in e-mail mode is the one before it.
constexpr int BUTTON_TEXT_OFFSET = 100;
constexpr UINT URL_TEXT_ID = 800;
constexpr UINT EMAIL_TEXT_ID = 799;
constexpr int TEXT_BUFFER = 48;

// Each button's menu help texts: the ids of the menu items of its command,
// the first button's for the kind it shows (URL, Email). 0 ends a list.
constexpr std::array<std::array<UINT, 6>, BUTTON_COUNT> BUTTON_HELP = {{
    {10}, {1},  {2},        {200, 201}, {230, 231}, {5},
    {6},  {12}, {220, 221}, {240, 241}, {210, 211}, {20, 21, 22, 23, 24, 25},
    {32}, {33}, {13},       {14},       {30},       {34},
    {8},
}};

std::string stringText(UINT id) {
  char text[TEXT_BUFFER];
  const int length = LoadString(id, text, TEXT_BUFFER);
  return std::string(text, static_cast<std::size_t>(length));
}

constexpr int IMAGE_SIZE = 24;
constexpr int BITMAP_COUNT = 24;
constexpr UINT RECORD_SIZE = 12;  // the 16-bit record

}  // namespace

const std::array<TBBUTTON, 24>& toolbarButtons() { return BUTTONS; }

std::string toolbarButtonText(int command) {
  UINT id = static_cast<UINT>(command - BUTTON_TEXT_OFFSET);
  if (store.currentKind == IndexKind::Email && id == URL_TEXT_ID) id = EMAIL_TEXT_ID;
  return stringText(id);
}

std::string toolbarButtonHelp(int command) {
  const int k = command - FIRST_BUTTON_ID;
  if (k < 0 || k >= BUTTON_COUNT) return {};
  if (k == 0) return stringText(store.currentKind == IndexKind::Email ? 11 : 10);
  std::string help;
  for (UINT id : BUTTON_HELP[static_cast<std::size_t>(k)]) {
    if (id == 0) break;
    const std::string text = stringText(id);
    if (text.empty()) continue;
    if (!help.empty()) help += "; ";
    help += text;
  }
  return help;
}

void createToolbar() {
  HWND toolbar = CreateToolbarEx(
      app.mainWindow, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_ADJUSTABLE,
      TOOLBAR_ID, BITMAP_COUNT, nullptr, app.toolbarBitmap, BUTTONS.data(),
      static_cast<int>(BUTTONS.size()), 0, 0, IMAGE_SIZE, IMAGE_SIZE, RECORD_SIZE);
  SendMessage(toolbar, TB_AUTOSIZE, 0, 0);
  setToolbarDescriptions(toolbar, [](int command) {
    return ButtonDescription{toolbarButtonText(command), toolbarButtonHelp(command)};
  });
}
