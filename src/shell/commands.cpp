// The small commands the dispatcher runs itself: Size, Klear, the Bubble and
// kind switches, DOS, View, Print, Utilities, and the checks in front of the
// commands that work on entries.
#include "shell/commands.h"

#include <string>

#include "core/index_store.h"
#include "core/shown_names.h"
#include "entries/entry_dialog.h"
#include "entries/find.h"
#include "entries/item_view.h"
#include "entries/modify.h"
#include "platform/dialogs.h"
#include "platform/menu.h"
#include "print/print_index.h"
#include "print/print_items.h"
#include "print/printer_ready.h"
#include "resources/menu_1.h"
#include "screen/choice.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"
#include "store/guarded.h"
#include "store/index_listing.h"
#include "store/sort_command.h"
#include "utilities/utilities.h"

namespace {

constexpr UINT BUBBLE_ITEM = 7, URL_ITEM = 10, EMAIL_ITEM = 11;

void setCheck(UINT item, bool on) {
  CheckMenuItem(app.mainMenu, item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Writes both marks on each call, so the two items never show the same state. It leaves
// store.currentKind alone, so callers pair it with selectKind.
void markKind(IndexKind kind) {
  setCheck(URL_ITEM, kind == IndexKind::Web);
  setCheck(EMAIL_ITEM, kind == IndexKind::Email);
}

}  // namespace

void cmdSize() {
  app.commandName = "Size";
  if (currentIndexEmpty()) return;
  playCue1();
  const std::int32_t n = countOf(store.currentKind);
  showMessage(std::string(currentKindWords().word) + " Files in memory: " + std::to_string(n) +
                  "  Room left: " + std::to_string(store.maxEntries - n),
              CLR_BLUE, LONGEST_MESSAGE_TICKS);
}

// Asks even when the entries are unmodified, and hands just the current kind to clearIndex.
void cmdKlear() {
  app.commandName = "Klear";
  if (currentIndexEmpty()) return;
  playCue1();
  const std::string name = shownFileName(store.currentFileName);
  const int answer = BWCCMessageBox(app.mainWindow, app.commandName + " " + name + " from Memory?",
                                    app.title + " - " + app.commandName, BOX_YES_NO);
  if (answer == IDYES) {
    clearIndex(store.currentKind);
  } else {
    playCue2();
  }
}

// Start-up sets the flag and checks the item, so flipping the flag and copying it to the menu
// keeps the two in step.
void cmdBubble() {
  playCue1();
  app.bubbleHelp = !app.bubbleHelp;
  setCheck(BUBBLE_ITEM, app.bubbleHelp);
}

void cmdUrlSite() {
  playCue1();
  selectKind(IndexKind::Web);
  markKind(IndexKind::Web);
  showMessage("Set for WEB SITE!", CLR_DARK_RED, LONG_MESSAGE_TICKS);
}

void cmdEmailAddress() {
  playCue1();
  selectKind(IndexKind::Email);
  markKind(IndexKind::Email);
  showMessage("Set for E-MAIL ADDRESS!", CLR_DARK_RED, LONG_MESSAGE_TICKS);
}

void cmdToggleKind() {
  playCue1();
  // The new kind is worked out before selectKind is called, and the same value then drives the
  // marks and the message.
  const IndexKind kind = store.currentKind == IndexKind::Web ? IndexKind::Email : IndexKind::Web;
  selectKind(kind);
  markKind(kind);
  showMessage(kind == IndexKind::Web ? "Set for Web SITE!" : "Set for E-MAIL ADDRESS!",
              CLR_DARK_RED, LONG_MESSAGE_TICKS);
}

void cmdInput() {
  app.commandName = "INPUT";
  const std::string caption =
      app.title + " - " + app.commandName + " " + std::string(currentKindWords().word);
  // An empty index is no refusal here, as a new file can be begun from nothing; any answer but Yes
  // leaves without input.
  if (countOf(store.currentKind) == 0) {
    playCue1();
    const char* question = store.currentKind == IndexKind::Web
                               ? "No WEB data in memory! Start new file?"
                               : "No E-MAIL data in memory! Start new file?";
    if (BWCCMessageBox(app.mainWindow, question, caption, BOX_YES_NO) != IDYES) return;
  }
  inputEntry();
}

void cmdModify() {
  app.commandName = "Modify";
  if (currentIndexEmpty()) return;
  const int field = choiceFor(MODIFY_MENU_IDS, 2, "MODIFY|&Name|&Address");
  if (field == 0) {
    playCue2();
    return;
  }
  // The choice number is cast straight to SearchField, so the menu ids, the list text and the
  // enumerators must keep the same order.
  modifyEntries(static_cast<SearchField>(field));
}

void cmdFind() {
  app.commandName = "Find";
  if (currentIndexEmpty()) return;
  const int field = choiceFor(FIND_MENU_IDS, 3, "FIND|&Name|&Address|&What?");
  if (field == 0) {
    playCue2();
    return;
  }
  runGuarded([field] { findEntries(static_cast<SearchField>(field)); });
}

void cmdSort() {
  app.commandName = "Sort";
  if (currentIndexEmpty()) return;
  // An empty index was already reported above, so this catches a single entry.
  if (countOf(store.currentKind) < 2) {
    playCue2();
    showMessage(app.commandName + " - " + "Needs at least 2 items to SORT!", CLR_RED,
                LONG_MESSAGE_TICKS);
    return;
  }
  const int key = choiceFor(SORT_MENU_IDS, 2, "SORT ON|&Name|&Address");
  if (key == 0) {
    playCue2();
    return;
  }
  sortCommand(static_cast<SortKey>(key));
}

void cmdDos() {
  // The program goes on at once; only a prompt that cannot open at all is
  // reported, as nothing else would show that the command did anything.
  if (WinExec(std::string("command.com") + " " + "", SW_SHOWNORMAL) > 31) return;
  // WinExec returns more than 31 on success, so this point is reached for 31 or less.
  playCue2();
  showMessage("No terminal program found!", CLR_RED, LONG_MESSAGE_TICKS);
}

// The report is built from app.commandName, so callers set the name first. On true the user has
// been told and the caller just returns.
bool currentIndexEmpty() {
  if (countOf(store.currentKind) != 0) return false;
  reportNoData();
  return true;
}

// With firstId 210 and count 2, code 211 gives 211 - 210 + 1 = 2, while 212, a typed key or a
// toolbar id falls through to the popup list.
int choiceFor(int firstId, int count, std::string_view choices) {
  const int code = app.commandCode;
  if (code >= firstId && code < firstId + count) return code - firstId + 1;
  return popupChoiceCentred(choices);
}

void cmdView() {
  app.commandName = "View";
  if (currentIndexEmpty()) return;
  const int choice = choiceFor(VIEW_MENU_IDS, 2, "VIEW|Inde&X|&Item");
  if (choice == 0) {
    playCue2();
  } else if (choice == 1) {
    runGuarded(viewIndexListing);
  } else if (choice == 2) {
    viewItem();
  }
}

void cmdPrint() {
  app.commandName = "Print";
  if (currentIndexEmpty()) return;
  // Tested before the choice is offered, so the user is not asked to pick something that cannot be
  // printed yet.
  if (!printerReady()) {
    playCue2();
    showMessage("Printer NOT ready!", CLR_RED, LONG_MESSAGE_TICKS);
    return;
  }
  const int choice = choiceFor(PRINT_MENU_IDS, 2, "PRINT|Inde&X|&Item");
  if (choice == 0) {
    playCue2();
  } else if (choice == 1) {
    printIndex();
  } else if (choice == 2) {
    printItems();
  }
}

void cmdUtilities() {
  const bool named =
      app.commandCode >= UTILITY_MENU_IDS && app.commandCode < UTILITY_MENU_IDS + UTILITY_COUNT;
  // A utility named by its menu id starts without this cue; it sounds when the list is about to
  // open.
  if (!named) playCue1();
  const int choice = choiceFor(UTILITY_MENU_IDS, UTILITY_COUNT,
                               "UTILITIES|&Free Space|&Copy File(s)|&Kill File(s)|Re&Name File"
                               "|&Make Folder|&Directory [Change]");
  // Choice n sits at position n - 1, so this order must follow the list text and the menu ids:
  // Re&Name File is choice 4 and calls UTILITIES[3], renameFile.
  static constexpr void (*UTILITIES[])() = {freeSpace,  copyFiles,  killFiles,
                                            renameFile, makeFolder, changeDirectory};
  // Keeps the index within the six handlers; 0 from the list lands in the else branch.
  if (choice >= 1 && choice <= 6) {
    UTILITIES[choice - 1]();
  } else {
    playCue2();
  }
  refreshPanels();
}
