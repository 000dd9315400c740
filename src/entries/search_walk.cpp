// The walk Find and Modify share.
#include "entries/search_walk.h"

#include "core/index_store.h"
#include "platform/gdi.h"
#include "screen/status.h"

// Leaves the hourglass on however it ends; the caller sets the arrow again, as findEntries does.
void walkMatches(SearchField field, const std::string& key,
                 const std::function<bool(std::int32_t)>& onMatch) {
  SetCursor(CursorShape::Hourglass);
  refreshPanels();
  for (std::int32_t i = 1; i <= store.workCount; ++i) {
    showProgress("CheckIng ... File #", i);
    // Items count from 1 but the vector from 0.
    if (entryMatches(store.workEntries[static_cast<std::size_t>(i - 1)], field, key) &&
        !onMatch(i)) {
      return;
    }
  }
}
