// View Index: the current index as numbered lines in the list viewer.
#include "store/index_listing.h"

#include <cstdint>
#include <string>

#include "core/index_store.h"
#include "core/listing.h"
#include "core/temp_file.h"
#include "dlgpack/dlgpack.h"
#include "platform/dialogs.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"
#include "store/guarded.h"
#include "store/temporary_list.h"

// Works on a copy: the entries go into store.workEntries and are numbered there, so the lines
// entriesOf(kind) holds stay without numbers. The temporary file is what the viewer reads.
void viewIndexListing() {
  const IndexKind kind = store.currentKind;
  app.commandName += " Index";
  store.workEntries = emptySlots();
  // Refused before any entry is copied; the room check below counts with fileSizeOf, not with the
  // changed entries.
  if (modifiedOf(kind)) {
    playCue2();
    BWCCMessageBox(app.mainWindow,
                   kind == IndexKind::Web ? "Your WEB index has changed! WRITE it first."
                                          : "Your EMAIL index has changed! WRITE it first.",
                   app.title, BOX_INFO);
    return;
  }
  const std::int32_t count = countOf(kind);
  for (std::int32_t i = 0; i < count; ++i) store.workEntries[i] = entriesOf(kind)[i];
  store.workCount = count;
  store.lastFileSize = fileSizeOf(kind);
  app.commandName += kind == IndexKind::Web ? " for Internet Web Sites" : " for E-Mail Addresses";
  // 100 entries from a file of 24200 bytes ask for 100 * 5 + 24200 + 1024 = 25724 bytes.
  if (!roomForTemporaryList(static_cast<double>(store.workCount) * 5 + store.lastFileSize + 1024)) {
    return;
  }
  for (std::int32_t i = 0; i < store.workCount; ++i) {
    store.workEntries[i] = numberedLine(i + 1, store.workEntries[i]);
  }
  const std::string list = temporaryListName();
  // orFail throws when the write fails, so neither the viewer nor the removal below is reached.
  orFail(writeTempFile(list, crLfLines(store.workEntries, store.workCount)));
  LIST(0, 0, app.screenWidth, app.screenHeight - VIEWER_BOTTOM_ROOM, CLR_YELLOW, CLR_BLACK, list,
       store.workCount + 1);
  orFail(removeTempFile(list));
}
