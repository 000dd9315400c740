// One message at a time: characters, menu and toolbar commands share one code
// space and run through the command table; handlers run to their end.
#include "shell/main_loop.h"

#include <array>
#include <string>
#include <vector>

#include "entries/clipboard.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "screen/status.h"
#include "screen/toolbar.h"
#include "shell/commands.h"
#include "shell/quit.h"
#include "state/app_state.h"
#include "store/file_commands.h"
#include "store/guarded.h"
#include "store/load_ascii.h"

namespace {

// Waits for a message, lets the window handle it, then turns characters and menu or toolbar
// commands into a code that is looked up in a table of rows like this one. A row joins the menu
// ids, keys and button that start one handler. runCode stores the code in app.commandCode before
// dispatchCommand searches, because handlers read it there to learn which menu item was meant.
// Handlers run inside the loop, so the next message waits until they return; the way out is
// through quitProgram.
struct CommandRow {
  const char* name;
  // Slots not listed are zero-filled, which ends a short list; a row that uses all six ends with
  // the array.
  std::array<int, 6> menuIds;  // 0 ends the list
  std::string_view keys;       // typed characters by their codes
  int toolbarId;               // 0 for none
  void (*handler)();           // nullptr until the command is available
};

// The table holds functions without arguments, so these wrappers fix the argument or add the
// guard.
void quitAsking() { quitProgram(true); }
void guardedRead() { runGuarded(readCommand); }
void guardedWrite() { runGuarded(writeCommand); }
void guardedLoadAscii() { runGuarded(loadAsciiCommand); }

void helpContents() { showHelp(true); }
void helpOnHelp() { showHelp(false); }

using namespace std::string_view_literals;

// Tested from top to bottom; the first row holding the code wins.
const auto COMMANDS = std::to_array<CommandRow>({
    {"Read", {1}, "Rr"sv, 901, guardedRead},
    {"Write", {2}, "Ww"sv, 902, guardedWrite},
    {"View", {200, 201}, "Vv"sv, 903, cmdView},
    {"Print", {230, 231}, "Pp"sv, 904, cmdPrint},
    {"Size", {5}, "Zz"sv, 905, cmdSize},
    {"Klear", {6}, "Kk"sv, 906, cmdKlear},
    {"Bubble On", {7}, "Bb"sv, 0, cmdBubble},
    {"Quit", {8}, "\x1bQXqx"sv, 918, quitAsking},
    {"URL/Email button", {}, ""sv, 900, cmdToggleKind},
    {"Url Site", {10}, "_u"sv, 0, cmdUrlSite},
    {"Email Address", {11}, "Ee"sv, 0, cmdEmailAddress},
    {"Input", {12}, "Ii"sv, 907, cmdInput},
    {"Modify", {220, 221}, "Mm"sv, 908, cmdModify},
    {"Find", {240, 241, 242}, "Ff"sv, 909, cmdFind},
    {"Sort", {210, 211}, "Ss"sv, 910, cmdSort},
    {"To Clipboard", {13}, ""sv, 914, copyAddressToClipboard},
    {"From Clipboard", {14}, ""sv, 915, takeTextFromClipboard},
    {"Utilities", {20, 21, 22, 23, 24, 25}, "U"sv, 911, cmdUtilities},
    {"Contents", {30}, "Cc"sv, 916, helpContents},
    {"Help on Help", {31}, "Hh"sv, 0, helpOnHelp},
    {"About", {32}, "Aa"sv, 912, showAbout},
    {"DOS", {33}, "Dd"sv, 913, cmdDos},
    {"Load ASCII", {34}, "Ll"sv, 917, guardedLoadAscii},
});

// Code 0 matches no menu id, as 0 ends that list, and no button, as 0 there means none.
bool holds(const CommandRow& row, int code) {
  for (int id : row.menuIds) {
    if (id == 0) break;
    if (id == code) return true;
  }
  for (char key : row.keys) {
    // A plain char may be signed; the cast keeps a key above 127 from comparing as a negative
    // number.
    if (static_cast<unsigned char>(key) == code) return true;
  }
  return row.toolbarId != 0 && row.toolbarId == code;
}

// The client rectangle starts at 0, 0, so right and bottom are its width and height, while
// clientTop is a screen coordinate.
void refreshClientGeometry() {
  const RECT client = GetClientRect(app.mainWindow);
  app.clientTop = static_cast<std::int16_t>(ClientToScreen(app.mainWindow, POINT{0, 0}).y);
  app.clientWidth = static_cast<std::int16_t>(client.right);
  app.clientHeight = static_cast<std::int16_t>(client.bottom);
}

void runCode(int code) {
  // Narrowed once and dispatched from the stored value, so the table and the handler see the same
  // number.
  app.commandCode = static_cast<std::int16_t>(code);
  dispatchCommand(app.commandCode);
}

}  // namespace

void mainLoop() {
  for (;;) {
    refreshClientGeometry();
    MSG msg;
    GetMessage(msg);
    DispatchMessage(msg);
    if (app.redrawPending) {
      // Cleared before the panels are drawn, so a request raised during the drawing is kept for
      // the next pass.
      app.redrawPending = false;
      refreshPanels();
    }
    // Comes back if the user declines; the switch has no case for this message, so the loop simply
    // goes on.
    if (msg.message == WM_CLOSE) quitProgram(true);
    switch (msg.message) {
      case WM_CHAR:
        runCode(static_cast<int>(msg.wParam));
        break;
      case WM_COMMAND:
        // From the menu (no control) or from a control; the toolbar's own id
        // carries no command.
        if (msg.lParam == 0 || static_cast<int>(msg.wParam) != TOOLBAR_ID) {
          runCode(static_cast<int>(msg.wParam));
        }
        break;
      case WM_TIMER:
        drawDateTime();
        break;
      case WM_RBUTTONDOWN:
        // With false, the plain quit question is skipped; unsaved data is still asked about.
        quitProgram(false);
        break;
      default:
        break;
    }
  }
}

void dispatchCommand(int code) {
  for (const CommandRow& row : COMMANDS) {
    if (holds(row, code)) {
      // A row without a handler still ends the search, so no later row can take its code. A code
      // found in no row is ignored.
      if (row.handler) row.handler();
      return;
    }
  }
}
