// Modify's walk through the borrowed index, one entry dialog per match.
#include "entries/modify.h"

#include <optional>
#include <string>

#include "core/ansi.h"
#include "core/entry_rules.h"
#include "core/index_store.h"
#include "core/resets.h"
#include "entries/entry_dialog.h"
#include "entries/prompts.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "screen/colors.h"
#include "screen/status.h"

namespace {

// What the walk keeps while an entry is presented.
struct Walk {
  std::int32_t matches = 0;
  std::string previousName;  // the presented entry's Name slot as stored
} walk;

const bool resetRegistered = registerReset([] { walk = Walk{}; });

constexpr EntryAnswer MODIFY_ANSWERS[] = {
    {IDYES, 'y', true}, {IDNO, 'n', true}, {IDABORT, 'a', false}};

IndexEntry& workEntry(std::int32_t itemNumber) {
  return store.workEntries[static_cast<std::size_t>(itemNumber - 1)];
}

// Shows the entry's fields trimmed, with the focus on the searched one.
void presentEntry(std::int32_t itemNumber, SearchField field) {
  const IndexEntry& entry = workEntry(itemNumber);
  walk.previousName = std::string(entryName(entry));
  buildEntryDialog(EntryDialogMode::Modify, itemNumber);
  HWND dialog = entryDialog();
  SetDlgItemText(dialog, NAME_FIELD_ID, ansiToUtf8(trimSpaces(entryName(entry))));
  SetDlgItemText(dialog, ADDRESS_FIELD_ID, ansiToUtf8(trimSpaces(entryAddress(entry))));
  SetDlgItemText(dialog, WHAT_FIELD_ID, ansiToUtf8(trimSpaces(entryWhat(entry))));
  const int focus = field == SearchField::Name      ? NAME_FIELD_ID
                    : field == SearchField::Address ? ADDRESS_FIELD_ID
                                                    : WHAT_FIELD_ID;
  SetFocus(GetDlgItem(dialog, focus));
}

}  // namespace

void modifyEntries(SearchField field) {
  walk = Walk{};
  const std::string text = promptSearchText(field);
  if (text.empty()) {
    playCue2();
    return;
  }
  const IndexKind kind = store.currentKind;
  {
    // Returned when the walk ends, also when it is stopped.
    const BorrowedEntries borrowed(kind);
    SetCursor(CursorShape::Hourglass);
    const std::string key = foldText(text);
    refreshPanels();
    for (std::int32_t i = 1; i <= store.workCount; ++i) {
      showProgress("CheckIng ... File #" + std::to_string(i));
      if (!entryMatches(workEntry(i), field, key)) continue;
      SetCursor(CursorShape::Arrow);
      presentEntry(i, field);
      const bool abort = awaitModifyAnswer(i);
      SetCursor(CursorShape::Hourglass);
      if (abort) break;
    }
    closeEntryDialog();
    SetCursor(CursorShape::Arrow);
    if (walk.matches == 0) {
      playCue2();
      showMessage("No matches found!", CLR_RED, SHORT_MESSAGE_TICKS);
    } else {
      showMessage(
          std::to_string(walk.matches) + " matches to " + ansiToUtf8(upperText(key)) + " found!",
          CLR_BLUE, SHORT_MESSAGE_TICKS);
    }
  }
  // Presented is enough: a walk answered No throughout still counts.
  if (walk.matches > 0) modifiedOf(kind) = true;
}

bool awaitModifyAnswer(std::int32_t itemNumber) {
  ++walk.matches;
  playCue1();
  refreshPanels();
  const int answer = awaitEntryAnswer(MODIFY_ANSWERS, IDABORT, [itemNumber](int id) {
    if (id == IDYES) saveModifiedEntry(itemNumber);
  });
  return answer == IDABORT;
}

void saveModifiedEntry(std::int32_t itemNumber) {
  const std::optional<std::string> name = entryFieldBytes(NAME_FIELD_ID);
  const std::optional<std::string> address = entryFieldBytes(ADDRESS_FIELD_ID);
  const std::optional<std::string> what = entryFieldBytes(WHAT_FIELD_ID);
  // The fields refuse what an entry cannot hold; should one hold it anyway,
  // the entry stays as it was rather than lose a field.
  if (!name || !address || !what) return;
  workEntry(itemNumber) = changedEntry(walk.previousName, *name, *address, *what);
}
