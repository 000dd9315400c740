// The temporary file the index listing and Find show in the list viewer.
#include "store/temporary_list.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/system.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

std::string temporaryListName() { return app.startDirectory + "Linkdex.tmp"; }

bool roomForTemporaryList(double bytesNeeded) {
  // An unknown figure counts as no room, as a missing drive did.
  const double free =
      static_cast<double>(std::max<std::int64_t>(platform::freeBytes(app.startDrive), 0));
  if (bytesNeeded <= free) return true;
  playCue2();
  showMessage("NOT enough room for TMP-file ...", CLR_DARK_RED, LONG_MESSAGE_TICKS);
  return false;
}
