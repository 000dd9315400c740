// Find collects the matching entries as numbered lines and shows them in
// the list viewer through a temporary file.
#include "entries/find.h"

#include <string>
#include <vector>

#include "core/index_store.h"
#include "core/listing.h"
#include "core/temp_file.h"
#include "dlgpack/dlgpack.h"
#include "entries/prompts.h"
#include "entries/search_walk.h"
#include "platform/gdi.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"
#include "store/guarded.h"
#include "store/temporary_list.h"

namespace {

// Kept as a double so that the product with the match count is worked out in floating point and
// cannot overflow an integer.
constexpr double TEMP_LINE_BYTES = 245;

}  // namespace

void findEntries(SearchField field) {
  const std::string text = promptSearchText(field);
  if (text.empty()) {
    playCue2();
    return;
  }
  // Borrowed after the prompt, so an empty answer leaves before the index is touched; held until
  // the function returns.
  const BorrowedEntries borrowed(store.currentKind);
  const std::string key = foldText(text);
  std::vector<std::string> lines;
  walkMatches(field, key, [&lines](std::int32_t i) {
    lines.push_back(numberedLine(i, store.workEntries[static_cast<std::size_t>(i - 1)]));
    return true;
  });
  // Ends the hourglass the walk leaves behind, before either outcome below.
  SetCursor(CursorShape::Arrow);
  const auto matches = static_cast<std::int32_t>(lines.size());
  if (matches == 0) {
    playCue2();
    showMessage("No matches found!", CLR_RED, SHORT_MESSAGE_TICKS);
    return;
  }
  // Asked before the file is written: 10 matches need 10 * 245 + 1024 = 3474 bytes.
  if (!roomForTemporaryList(matches * TEMP_LINE_BYTES + 1024)) return;
  SetCursor(CursorShape::Hourglass);
  const std::string list = temporaryListName();
  orFail(writeTempFile(list, crLfLines(lines, matches)));
  LIST(0, 0, app.screenWidth, app.screenHeight - VIEWER_BOTTOM_ROOM, CLR_YELLOW, CLR_BLACK, list,
       store.workCount + 1);
  // LIST is handed the file's name, so the file must stay until it returns.
  orFail(removeTempFile(list));
  SetCursor(CursorShape::Arrow);
}
