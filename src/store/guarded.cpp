// The guarded frame every file operation runs in, and the error box that
// reports a failure inside it.
#include "store/guarded.h"

#include <new>

#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

// What failGuarded throws to the frame of runGuarded; nothing else sees it.
struct GuardedFailure {
  Error error;
};

}  // namespace

void runGuarded(const std::function<void()>& op) {
  try {
    op();
  } catch (const GuardedFailure& failure) {
    reportFileError(errorNumber(failure.error.kind), errorText(failure.error));
  } catch (const std::bad_alloc&) {
    reportFileError(errorNumber(ErrorKind::NoMemory), "Not enough memory for this operation");
  }
}

void failGuarded(const Error& error) { throw GuardedFailure{error}; }

void reportFileError(int number, const std::string& description) {
  refreshPanels();
  SetCursor(CursorShape::Arrow);
  playCue2();
  BWCCMessageBox(app.mainWindow, "Error #" + std::to_string(number) + "/" + description,
                 app.title + " - " + app.commandName, BOX_INFO);
  // Later file selectors open where the last one was left, or in the start
  // folder when none has run yet.
  app.workDirectory = app.dialogFolder.empty() ? app.startDirectory : app.dialogFolder;
}
