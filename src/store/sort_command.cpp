// Sort asks for the order, removes deleted entries and sorts the rest in
// the working array.
#include "store/sort_command.h"

#include <string>

#include "core/index_store.h"
#include "core/sort.h"
#include "platform/gdi.h"
#include "screen/choice.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

void sortCommand(SortKey key) {
  playCue1();
  const int order =
      popupChoice("SORT Order|&Ascending|&Descending", app.windowWidth / 2, app.windowHeight / 2);
  if (order == 0) {
    SetCursor(CursorShape::Arrow);
    return;
  }
  const IndexKind kind = store.currentKind;
  borrowEntries(kind);
  SetCursor(CursorShape::Hourglass);
  showMessage("SORTing ... " + std::string(kindWords(kind).word) + " data in memory!", CLR_BLUE,
              SHORT_MESSAGE_TICKS);
  const std::int32_t kept = removeDeleted(store.workEntries, store.workCount);
  // The slots the deleted entries leave behind hold nothing.
  for (std::int32_t i = kept; i < store.workCount; ++i) store.workEntries[i].clear();
  store.workCount = kept;
  if (store.workCount >= 2) {
    sortEntries(store.workEntries, store.workCount,
                key == SortKey::Name ? SORT_BY_NAME : SORT_BY_ADDRESS, order == 2);
  }
  returnEntries(kind);
  countOf(kind) = store.workCount;
  modifiedOf(kind) = true;
  refreshPanels();
  SetCursor(CursorShape::Arrow);
}
