// Load ASCII: any text file, its lines counted with the meter, shown in a
// narrow viewer at the right edge of the screen.
#include "store/load_ascii.h"

#include <algorithm>
#include <string>

#include "core/index_store.h"
#include "core/shown_names.h"
#include "core/text_line_count.h"
#include "dlgpack/dlgpack.h"
#include "platform/gdi.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"
#include "store/guarded.h"
#include "store/idx_reader.h"

namespace {

constexpr int NARROW_VIEWER_WIDTH = 400;

}  // namespace

// Counts the lines first, for the meter and the viewer's line total; the text itself does not
// enter the working array, since LIST is given the path.
void loadAsciiCommand() {
  app.commandName = "Load ASCII";
  std::string folder = app.workDirectory, name;
  const std::int32_t result =
      FILESELECT(folder, name, "Load ASCII", "*", app.windowWidth, app.clientTop, FILESELECT_OPEN);
  // Stored before the cancel check, so a cancelled dialog also moves the folder reportFileError
  // falls back to.
  app.dialogFolder = folder;
  refreshPanels();
  if (name.empty()) {
    reportAborted();
    return;
  }
  const std::int32_t fileKind = result & 0xFF;
  // Kinds above 5 share the last word: min gives 5, less 1 is index 4, "directory".
  if (fileKind > FILE_KIND_SYSTEM) {
    static constexpr const char* KIND_WORDS[] = {"read only file", "hidden file", "system file",
                                                 "disk name", "directory"};
    showMessage(name + " is a " + KIND_WORDS[std::min(fileKind, 5) - 1] + "!", CLR_RED,
                LONG_MESSAGE_TICKS);
    SetCursor(CursorShape::Arrow);
    refreshPanels();
    return;
  }
  SetCursor(CursorShape::Hourglass);
  const std::string path = folder + name;
  // A file that cannot be counted leaves through orFail, before the meter or the viewer appears.
  const TextLineCount lines = orFail(countTextLines(path, store.maxEntries + 1));
  store.workCount = lines.count;
  const std::string meterText = "Reading/Verifying ... " + upperShown(name);
  showMeter(0, meterText);
  const std::int32_t n = lines.count;
  // The meter runs up to the first overlong line, then jumps to 100. With 8 lines, i = 2 shows 25;
  // with none the loop is skipped, so nothing is divided by 0.
  const std::int32_t end = lines.firstLong < 0 ? n : lines.firstLong;
  for (std::int32_t i = 0; i < end; ++i)
    showMeter(static_cast<std::int16_t>(i * 100 / n), meterText);
  showMeter(100, meterText);
  // Flush with the right edge: on a screen 1024 wide the viewer starts at 624.
  LIST(app.screenWidth - NARROW_VIEWER_WIDTH, 0, NARROW_VIEWER_WIDTH,
       app.screenHeight - VIEWER_BOTTOM_ROOM, CLR_YELLOW, CLR_BLACK, path, n + 1);
  SetCursor(CursorShape::Arrow);
  refreshPanels();
}
