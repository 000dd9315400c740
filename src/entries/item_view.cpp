// View Item: the item dialog is built for one entry, answered by a button,
// an Alt key or the right button, destroyed, and built again for the next.
#include "entries/item_view.h"

#include <array>
#include <cstdint>
#include <string>

#include "core/ansi.h"
#include "core/index_store.h"
#include "dlgpack/dlgpack.h"
#include "entries/entry_controls.h"
#include "entries/prompts.h"
#include "platform/accessible.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

enum class Answer { Prev, Next, Goto, Exit };

constexpr int DIALOG_WIDTH = 480;
constexpr int DIALOG_HEIGHT = 180;
constexpr UINT DIALOG_STYLE =
    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr UINT CHILD = WS_CHILD | WS_VISIBLE;
constexpr UINT IMAGE = CHILD | BS_OWNERDRAW | WS_TABSTOP;
constexpr int PREV_ID = 1007, NEXT_ID = 1008, GOTO_ID = 1009, EXIT_ID = 1010;

// The four image buttons: where each stands, the element of both itemBitmaps
// tables it is drawn from (up from the second, pressed from the first), and
// the Alt letter that presses it.
struct ItemButton {
  int id;
  int x;
  int picture;
  char letter;
  Answer answer;
  const char* name;  // what a screen reader says of the picture, and what it does
  const char* description;
};
constexpr std::array<ItemButton, 4> BUTTONS{{
    {PREV_ID, 88, 3, 'p', Answer::Prev, "PREV", "The item before, Alt+P"},
    {NEXT_ID, 168, 2, 'n', Answer::Next, "NEXT", "The item after, Alt+N"},
    {GOTO_ID, 248, 1, 'g', Answer::Goto, "GOTO", "An item by its number, Alt+G"},
    {EXIT_ID, 328, 0, 'x', Answer::Exit, "EXIT", "Leave the items, Alt+X"},
}};

// Leaving is a refusal's sound; every other answer starts a step.
void playCueFor(Answer answer) {
  if (answer == Answer::Exit) {
    playCue2();
  } else {
    playCue1();
  }
}

// The dialog of one item; destroyed when it goes out of scope, so a step
// that stops early leaves no window behind.
class ItemDialog {
 public:
  ItemDialog(std::int32_t n, HFONT font) {
    const IndexEntry& entry = store.workEntries[static_cast<std::size_t>(n - 1)];
    const std::string number = "Item #" + std::to_string(n);
    const std::string name = ansiToUtf8(entryName(entry));
    const std::string address = ansiToUtf8(entryAddress(entry));
    const std::string what = ansiToUtf8(entryWhat(entry));
    const ControlDef controls[] = {
        {ITEM_NUMBER_ID, ControlKind::Static, number, 10, 10, 80, 18, CHILD | SS_LEFT},
        {NAME_LABEL_ID, ControlKind::Static, "Name: ", 10, 32, 70, 14, CHILD | SS_RIGHT},
        {ADDRESS_LABEL_ID, ControlKind::Static, "Address: ", 10, 52, 70, 14, CHILD | SS_RIGHT},
        {WHAT_LABEL_ID, ControlKind::Static, "What?: ", 10, 72, 70, 14, CHILD | SS_RIGHT},
        {NAME_FIELD_ID, ControlKind::Edit, name, 84, 30, 372, 18, CHILD | WS_BORDER},
        {ADDRESS_FIELD_ID, ControlKind::Edit, address, 84, 50, 372, 18, CHILD | WS_BORDER},
        {WHAT_FIELD_ID, ControlKind::Edit, what, 84, 70, 372, 18, CHILD | WS_BORDER},
        {BUTTONS[0].id, ControlKind::ImageButton, "", BUTTONS[0].x, 100, 64, 40, IMAGE},
        {BUTTONS[1].id, ControlKind::ImageButton, "", BUTTONS[1].x, 100, 64, 40, IMAGE},
        {BUTTONS[2].id, ControlKind::ImageButton, "", BUTTONS[2].x, 100, 64, 40, IMAGE},
        {BUTTONS[3].id, ControlKind::ImageButton, "", BUTTONS[3].x, 100, 64, 40, IMAGE},
    };
    window_ = createDialogWindow(app.commandName, (app.windowWidth - DIALOG_WIDTH) / 2,
                                 app.clientTop + 50, DIALOG_WIDTH, DIALOG_HEIGHT, DIALOG_STYLE,
                                 WS_EX_DLGMODALFRAME, font, CLR_LIGHT_GREY, controls);
    for (const ItemButton& b : BUTTONS) {
      setButtonImages(GetDlgItem(window_, b.id), app.itemBitmaps[1][b.picture],
                      app.itemBitmaps[0][b.picture]);
      setAccessibleText(GetDlgItem(window_, b.id), b.name, b.description);
    }
    ShowWindow(window_, SW_SHOW);
    SetFocus(GetDlgItem(window_, EXIT_ID));
  }
  ~ItemDialog() { DestroyWindow(window_); }
  ItemDialog(const ItemDialog&) = delete;
  ItemDialog& operator=(const ItemDialog&) = delete;

  // Takes events until one answers the dialog; the clock is drawn before
  // each, and a paint anywhere redraws the status strip.
  Answer answer() {
    for (;;) {
      drawDateTime();
      MSG msg;
      GetMessage(msg);
      DispatchMessage(msg);
      switch (msg.message) {
        case WM_PAINT:
          refreshPanels();
          break;
        case WM_COMMAND:
          if (msg.hwnd != window_) break;
          for (const ItemButton& b : BUTTONS) {
            if (static_cast<int>(msg.wParam) == b.id) {
              playCueFor(b.answer);
              return b.answer;
            }
          }
          break;
        case WM_SYSCHAR:
          for (const ItemButton& b : BUTTONS) {
            if (isLetter(msg.wParam, b.letter)) return pressed(b);
          }
          break;
        case WM_SYSKEYDOWN:
          if (msg.wParam == VK_F4) return pressed(BUTTONS[3]);
          break;
        case WM_SYSCOMMAND:
          // The close box or the system menu's Close leaves, as EXIT does.
          if (msg.hwnd == window_ && msg.wParam == SC_CLOSE) {
            playCue2();
            return Answer::Exit;
          }
          break;
        case WM_RBUTTONDOWN:
          waitUntilButtonsUp();
          return Answer::Exit;
        default:
          break;
      }
    }
  }

 private:
  // A key that stands for a button shows that button pressed.
  Answer pressed(const ItemButton& b) {
    playCueFor(b.answer);
    clickControl(window_, b.id);
    return b.answer;
  }

  HWND window_ = nullptr;
};

// The controls' font, made once for the whole view.
class DialogFont {
 public:
  DialogFont() : font_(createDialogFont()) {}
  ~DialogFont() { DeleteObject(font_); }
  DialogFont(const DialogFont&) = delete;
  DialogFont& operator=(const DialogFont&) = delete;
  HFONT get() const { return font_; }

 private:
  HFONT font_;
};

}  // namespace

void viewItem() {
  app.commandName += " Item";
  const std::string text = promptItemNumber("Enter Starting Item #", "");
  if (text.empty()) {
    playCue2();
    return;
  }
  const BorrowedEntries borrowed(store.currentKind);
  if (CHK_VALU(1, store.workCount, text.c_str()) != 0) showItemDialog(text);
}

void showItemDialog(std::string_view text) {
  std::int32_t n = itemNumberIn(text);
  if (n < 1 || n > store.workCount || static_cast<std::size_t>(n) > store.workEntries.size()) {
    return;
  }
  playCue1();
  refreshPanels();
  const DialogFont font;
  for (;;) {
    Answer answer;
    {
      ItemDialog dialog(n, font.get());
      playCue1();
      answer = dialog.answer();
    }
    switch (answer) {
      case Answer::Prev:
        if (n > 1) --n;
        break;
      case Answer::Next:
        if (n < store.workCount) ++n;
        break;
      case Answer::Goto: {
        const std::string typed = promptItemNumber("Enter Item #", std::to_string(n));
        if (CHK_VALU(1, store.workCount, typed.c_str()) == 0) return;
        playCue1();
        n = itemNumberIn(typed);
        break;
      }
      case Answer::Exit:
        return;
    }
  }
}
