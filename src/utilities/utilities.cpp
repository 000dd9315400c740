// The six utilities: each announces itself in black, hands its work to the
// dialog library and says what came of it where there is something to say.
#include "utilities/utilities.h"

#include <cstdint>
#include <string>

#include "core/kilobytes.h"
#include "core/resets.h"
#include "core/shown_names.h"
#include "dlgpack/dlgpack.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

// The volume Free Space last handed back; empty until then, standing for
// the start folder's.
std::string freeSpaceDrive;

const bool registered = registerReset([] { freeSpaceDrive.clear(); });

std::string freeSpaceVolume() { return freeSpaceDrive.empty() ? app.startDrive : freeSpaceDrive; }

void announce(const char* title) {
  playCue1();
  drawMessageText(title, CLR_BLACK);
}

}  // namespace

void freeSpace() {
  announce("Disk Free Space");
  std::string buffer = "Disk Free Space";
  std::string drive = freeSpaceVolume();
  const std::int16_t r = FREE(buffer, app.windowWidth, app.clientTop, drive, -1);
  std::string message;
  COLORREF color;
  if (r == -1) {
    playCue2();
    message = "No drive selected!";
    color = CLR_DARK_RED;
  } else {
    freeSpaceDrive = drive;
    playCue1();
    const std::int64_t bytes = byteCount(buffer).value_or(0);
    message =
        "Drive " + readableName(drive) + ": " + formatKilobytes(bytes) + " (" + buffer + " bytes)";
    color = CLR_BLUE;
  }
  showMessage(message, color, LONGEST_MESSAGE_TICKS);
}

void copyFiles() {
  announce("Copy/Move File(s)");
  COPY(app.workDirectory, app.windowWidth, app.clientTop);
  clearMessageLine();
}

void killFiles() {
  announce("Kill File(s)");
  KILL(app.workDirectory, app.windowWidth, app.clientTop);
  clearMessageLine();
}

void renameFile() {
  announce("Rename a File");
  RENAME(app.workDirectory, app.windowWidth, app.clientTop);
  clearMessageLine();
}

void makeFolder() {
  announce("Create a Folder");
  MAKE(app.workDirectory, app.windowWidth, app.clientTop);
  clearMessageLine();
}

void changeDirectory() {
  announce("Directory [Change]");
  std::string buffer = app.workDirectory;
  DIR(buffer, app.windowWidth, app.clientTop, -1);
  app.workDirectory = buffer.substr(0, buffer.find('\0'));
  drawDateTime();
  showMessage("Path: " + app.workDirectory, CLR_DARK_RED, LONG_MESSAGE_TICKS);
}
