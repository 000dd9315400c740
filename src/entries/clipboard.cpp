// To Clipboard and From Clipboard.
#include "entries/clipboard.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "core/ansi.h"
#include "core/entry_rules.h"
#include "core/index_store.h"
#include "core/shown_names.h"
#include "dlgpack/dlgpack.h"
#include "entries/entry_dialog.h"
#include "entries/prompts.h"
#include "platform/system.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

void takeTextFromClipboard() {
  pendingAddress.clear();
  const platform::ClipboardRead read = platform::readClipboardText();
  if (!read.answered) {
    playCue2();
    showMessage("ClipBoard did not answer!", CLR_RED, 35);
    return;
  }
  std::optional<std::string> text = read.text;
  if (text) text->resize(std::min(text->size(), text->find('\0')));
  if (!text || text->empty()) {
    playCue2();
    showMessage("ClipBoard does NOT hold anything!", CLR_RED, LONG_MESSAGE_TICKS);
    return;
  }
  // An index keeps Windows-1252 bytes: a text it cannot hold is refused
  // whole rather than changed.
  const std::optional<std::string> bytes = utf8ToAnsi(*text);
  if (!bytes) {
    playCue2();
    showMessage("ClipBoard text holds characters an index cannot keep!", CLR_RED,
                LONG_MESSAGE_TICKS);
    return;
  }
  pendingAddress = *bytes;
  const std::size_t scheme = pendingAddress.find("://");
  if (scheme != std::string::npos) {
    playCue1();
    showMessage("Retreived " + upperShown(ansiToUtf8(pendingAddress.substr(0, scheme))) +
                    " from ClipBoard!",
                CLR_RED, LONG_MESSAGE_TICKS);
  } else {
    playCue2();
    showMessage("Incorrect format!!!", CLR_RED, LONG_MESSAGE_TICKS);
  }
}

void copyAddressToClipboard() {
  app.commandName = "ClipBoard";
  if (countOf(store.currentKind) == 0) {
    reportNoData();
    return;
  }
  const BorrowedEntries borrowed(store.currentKind);
  store.currentFileName = fileNameOf(store.currentKind);
  const std::string text = promptItemNumber("Enter Item #", "");
  if (CHK_VALU(1, store.workCount, text.c_str()) == 0) return;
  const IndexEntry& entry = store.workEntries[itemNumberIn(text) - 1];
  // An old file may hold a NUL in the field: the text ends there.
  std::string_view field = entryAddress(entry);
  field = field.substr(0, field.find('\0'));
  const std::string address(trimSpaces(field));
  // An all-space Address has nothing to copy: the clipboard keeps what it
  // holds, and the user is told why.
  if (address.empty()) {
    playCue2();
    showMessage("Item #" + std::to_string(itemNumberIn(text)) + " has no address!", CLR_RED,
                LONG_MESSAGE_TICKS);
    return;
  }
  if (!platform::setClipboardText(ansiToUtf8(address))) {
    playCue2();
    showMessage("ClipBoard cannot be opened!", CLR_RED, LONG_MESSAGE_TICKS);
    return;
  }
  showMessage("'" + ansiToUtf8(address) + "' now in " + app.commandName, CLR_DARK_RED,
              LONG_MESSAGE_TICKS);
}
