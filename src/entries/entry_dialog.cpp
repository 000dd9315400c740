// The entry dialog: three fields under the item number, with OK and Cancel
// for Input or Yes, No and Abort for Modify.
#include "entries/entry_dialog.h"

#include <span>
#include <string>
#include <vector>

#include "core/ansi.h"
#include "core/entry_rules.h"
#include "core/index_store.h"
#include "core/resets.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

// Builds the single entry dialog, waits for its answer and, for Input, stores the new entry.
// inputEntry builds the dialog and runs a message loop in awaitEntryAnswer, after which
// storeInputEntry reads the fields, checks them and appends to the current index. The window and
// font handles are shared through one static record, so the fields can be read only until
// closeEntryDialog clears it. Text waiting in pendingAddress, such as an address taken from the
// clipboard, is used up by the next dialog built.
std::string pendingAddress;

namespace {

constexpr int DIALOG_WIDTH = 360, DIALOG_HEIGHT = 220;
constexpr UINT CHILD = WS_CHILD | WS_VISIBLE;
constexpr UINT FIELD = CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr UINT BUTTON = CHILD | WS_TABSTOP;

// The item number's text is filled in when the dialog is built.
constexpr ControlDef FIELDS[] = {
    {ITEM_NUMBER_ID, ControlKind::Static, "", 10, 5, 160, 16, CHILD | SS_LEFT},
    {NAME_LABEL_ID, ControlKind::Static, "Name:", 10, 44, 72, 16, CHILD | SS_RIGHT},
    {ADDRESS_LABEL_ID, ControlKind::Static, "Address:", 10, 74, 72, 16, CHILD | SS_RIGHT},
    {WHAT_LABEL_ID, ControlKind::Static, "What?:", 10, 104, 72, 16, CHILD | SS_RIGHT},
    {NAME_FIELD_ID, ControlKind::Edit, "", 88, 42, 248, 18, FIELD},
    {ADDRESS_FIELD_ID, ControlKind::Edit, "", 88, 72, 248, 18, FIELD},
    {WHAT_FIELD_ID, ControlKind::Edit, "", 88, 102, 248, 18, FIELD},
};
constexpr ControlDef INPUT_BUTTONS[] = {
    {IDOK, ControlKind::Button, "", 75, 140, 64, 40, BUTTON},
    {IDCANCEL, ControlKind::Button, "", 210, 140, 64, 40, BUTTON},
};
constexpr ControlDef MODIFY_BUTTONS[] = {
    {IDYES, ControlKind::Button, "", 76, 140, 64, 40, BUTTON},
    {IDNO, ControlKind::Button, "", 148, 140, 64, 40, BUTTON},
    {IDABORT, ControlKind::Button, "", 220, 140, 64, 40, BUTTON},
};

// The one entry dialog and the font made for it.
struct OpenDialog {
  HWND window = nullptr;
  HFONT font = nullptr;
} open;

// The platform's own reset destroys windows and fonts; only forget them.
const bool resetRegistered = registerReset([] {
  pendingAddress.clear();
  open = OpenDialog{};
});

// Letters are given in lower case, as isLetter derives the capital from them. The last member
// chooses the cue: true plays playCue1, false playCue2.
constexpr EntryAnswer INPUT_ANSWERS[] = {{IDOK, 'o', true}, {IDCANCEL, 'c', false}};

// Adds the entry unless it is incomplete, a duplicate, or the index is full.
void storeInputEntry() {
  // All three are read before any closeEntryDialog, which destroys the controls holding them.
  const std::optional<std::string> name = entryFieldBytes(NAME_FIELD_ID);
  const std::optional<std::string> address = entryFieldBytes(ADDRESS_FIELD_ID);
  const std::optional<std::string> what = entryFieldBytes(WHAT_FIELD_ID);
  // A missing value means the text has characters Windows-1252 cannot hold, which refuses the
  // entry for any field. An empty What is accepted; an empty Name or Address is not. The refusal
  // gives only a cue and closes the dialog.
  if (!name || !address || !what || name->empty() || address->empty()) {
    playCue2();
    closeEntryDialog();
    return;
  }
  const IndexEntry entry = makeEntry(*name, *address, *what);
  const IndexKind kind = store.currentKind;
  // The result is a position, so 0 is a match too and only a negative value means there is none.
  if (findDuplicate(kind, entry, entriesOf(kind), countOf(kind)) >= 0) {
    playCue2();
    BWCCMessageBox(app.mainWindow,
                   kind == IndexKind::Web ? "This WEB SITE already exists!"
                                          : "This E-MAIL ADDRESS already exists!",
                   app.title, BOX_INFO);
    closeEntryDialog();
    return;
  }
  // The outcome is kept while the dialog closes, and a full index is reported afterwards in the
  // main window's message.
  const bool stored = appendEntry(kind, entry);
  closeEntryDialog();
  if (!stored) {
    playCue2();
    showMessage("INPUT - index is full!", CLR_RED, LONG_MESSAGE_TICKS);
  }
}

}  // namespace

void buildEntryDialog(EntryDialogMode mode, std::int32_t itemNumber) {
  // A dialog still open is closed first; overwriting its handles would leave its window and font
  // with no one to release them.
  closeEntryDialog();
  const std::string itemText = " #" + std::to_string(itemNumber);
  std::vector<ControlDef> controls(std::begin(FIELDS), std::end(FIELDS));
  // The first row of FIELDS must remain the item number, since its text is replaced by position in
  // this copy of the table.
  controls.front().text = itemText;
  const std::span<const ControlDef> buttons = mode == EntryDialogMode::Input
                                                  ? std::span<const ControlDef>(INPUT_BUTTONS)
                                                  : std::span<const ControlDef>(MODIFY_BUTTONS);
  controls.insert(controls.end(), buttons.begin(), buttons.end());

  open.font = createDialogFont();
  // The static texts' colours come from the message hook.
  open.window =
      createDialogWindow(app.title + " - " + app.commandName, (app.windowWidth - DIALOG_WIDTH) / 2,
                         app.clientTop + 50, DIALOG_WIDTH, DIALOG_HEIGHT, WS_BORDER | DS_MODALFRAME,
                         WS_EX_DLGMODALFRAME, open.font, CLR_LIGHT_GREY, controls);
  SendMessage(GetDlgItem(open.window, ITEM_NUMBER_ID), WM_SETFONT,
              reinterpret_cast<WPARAM>(app.fixedFont), 0);
  if (!pendingAddress.empty()) {
    // A line break would end the record early in the file.
    SetDlgItemText(open.window, ADDRESS_FIELD_ID, ansiToUtf8(lineBreaksAsSpaces(pendingAddress)));
    // Cleared once used, so the next dialog does not start with the same address.
    pendingAddress.clear();
  }
  // After the pre-fill, so that a longer waiting text keeps its length.
  SendMessage(GetDlgItem(open.window, NAME_FIELD_ID), EM_LIMITTEXT, NAME_WIDTH, 0);
  SendMessage(GetDlgItem(open.window, ADDRESS_FIELD_ID), EM_LIMITTEXT, ADDRESS_WIDTH, 0);
  SendMessage(GetDlgItem(open.window, WHAT_FIELD_ID), EM_LIMITTEXT, WHAT_WIDTH, 0);
  ShowWindow(open.window, SW_SHOW);
  SetFocus(GetDlgItem(open.window, NAME_FIELD_ID));
}

void closeEntryDialog() {
  // The window goes before the font its controls use. Resetting both handles afterwards lets this
  // be called again, or with no dialog open, without effect.
  if (open.window) DestroyWindow(open.window);
  if (open.font) DeleteObject(open.font);
  open = OpenDialog{};
}

HWND entryDialog() { return open.window; }

std::optional<std::string> entryFieldBytes(int fieldId) {
  return utf8ToAnsi(GetDlgItemText(open.window, fieldId));
}

void inputEntry() {
  app.commandName += currentKindWords().bracketed;
  // With 4 entries stored the dialog shows " #5". A full index still opens it, and the refusal
  // comes only when storing.
  buildEntryDialog(EntryDialogMode::Input, countOf(store.currentKind) + 1);
  runInputDialog();
}

int awaitEntryAnswer(std::span<const EntryAnswer> answers, int leaveId,
                     const std::function<void(int id)>& onAnswer) {
  HWND dialog = open.window;
  // leaveId must be among the answers: Alt+F4 and the right button use this pointer without a
  // test.
  const EntryAnswer* leave = nullptr;
  for (const EntryAnswer& a : answers) {
    if (a.id == leaveId) leave = &a;
  }
  // Runs the answer's work, then its cue, then shows its button pressed.
  const auto answered = [&](const EntryAnswer& a, bool press) {
    if (onAnswer) onAnswer(a.id);
    if (a.goesOn) {
      playCue1();
    } else {
      playCue2();
    }
    // Only keyboard answers ask for this; a WM_COMMAND answer comes from the button itself.
    if (press) clickControl(dialog, a.id);
    return a.id;
  };
  for (;;) {
    MSG msg;
    GetMessage(msg);
    // Each message is dispatched before it is examined, so the controls have handled it by the
    // time an answer returns.
    DispatchMessage(msg);
    switch (msg.message) {
      case WM_COMMAND:
        if (msg.hwnd != dialog) break;
        for (const EntryAnswer& a : answers) {
          if (msg.wParam == static_cast<WPARAM>(a.id)) return answered(a, false);
        }
        break;
      case WM_SYSCHAR:
        if (msg.hwnd != dialog) break;
        for (const EntryAnswer& a : answers) {
          if (isLetter(msg.wParam, a.letter)) return answered(a, true);
        }
        break;
      case WM_SYSKEYDOWN:
        if (msg.hwnd == dialog && msg.wParam == VK_F4) return answered(*leave, true);
        break;
      // The clock is kept going from here, because this loop holds control until an answer comes.
      case WM_TIMER:
        drawDateTime();
        break;
      // The window is not compared here, so a right press outside the dialog leaves it too.
      // Waiting for the release keeps the same press from carrying on into what follows.
      case WM_RBUTTONDOWN: {
        const int id = answered(*leave, false);
        waitUntilButtonsUp();
        return id;
      }
      default:
        break;
    }
  }
}

void runInputDialog() {
  playCue1();
  // No work is passed in, so the dialog is still open on return. Either path then closes it:
  // Cancel here, OK on every way through storeInputEntry.
  if (awaitEntryAnswer(INPUT_ANSWERS, IDCANCEL) == IDCANCEL) {
    playCue2();
    closeEntryDialog();
    return;
  }
  storeInputEntry();
}
