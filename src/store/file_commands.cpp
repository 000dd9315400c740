// Write and Read: the file selector, the questions, the backup, and the
// reader that makes memory equal to the file.
#include "store/file_commands.h"

#include <string>

#include "core/atomic_file.h"
#include "core/backup_name.h"
#include "core/index_store.h"
#include "core/listing.h"
#include "core/shown_names.h"
#include "dlgpack/dlgpack.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"
#include "store/guarded.h"
#include "store/idx_reader.h"

namespace {

// Asks for a file in the working folder; folder and bare name come back,
// the name empty when the user cancelled.
std::int32_t selectFile(std::string& folder, std::string& name, const std::string& title,
                        std::int16_t mode) {
  folder = app.workDirectory;
  name.clear();
  const std::int32_t result =
      FILESELECT(folder, name, title, "*", app.windowWidth, app.clientTop, mode);
  app.dialogFolder = folder;
  refreshPanels();
  return result;
}

int ask(const std::string& question, UINT style) {
  return BWCCMessageBox(app.mainWindow, question, app.title + " - " + app.commandName, style);
}

}  // namespace

void writeCommand() {
  const IndexKind kind = store.currentKind;
  app.commandName = "Write";
  store.currentFileName = fileNameOf(kind);
  if (countOf(kind) == 0) {
    reportNoData();
    return;
  }
  if (!modifiedOf(kind)) {
    playCue1();
    if (ask(shownFileName(store.currentFileName) + " has NOT been modified! Save anyways?",
            BOX_YES_NO) == IDNO) {
      return;
    }
  }
  std::string folder, name;
  selectFile(folder, name, app.commandName + std::string(kindWords(kind).bracketed),
             FILESELECT_SAVE);
  if (name.empty()) {
    reportAborted();
    return;
  }
  name = name.substr(0, name.find('.')) + ".idx";
  store.currentFileName = folder + name;
  fileNameOf(kind) = store.currentFileName;

  std::string backup;
  if (platform::fileExists(store.currentFileName)) {
    playCue2();
    const int answer = ask(upperShown(name) + " already exists! Back it up?", BOX_YES_NO_CANCEL);
    if (answer == IDCANCEL) {
      SetCursor(CursorShape::Arrow);
      return;
    }
    if (answer == IDYES) {
      // Beside the file that is written, the one a link leads to included.
      backup = backupName(orFail(writtenPath(store.currentFileName)));
    }
  }
  SetCursor(CursorShape::Hourglass);
  refreshPanels();
  showMessage("Writing ... " + upperShown(name), CLR_DARK_RED, SHORT_MESSAGE_TICKS);
  // The records reach the disk in full before they replace the old file;
  // the backup takes the old file's name only right before that.
  orFail(replaceFile(store.currentFileName, crLfLines(entriesOf(kind), countOf(kind)), backup));
  readIndexFile();
  fileSizeOf(kind) = store.lastFileSize;
  SetCursor(CursorShape::Arrow);
}

void readCommand() {
  const IndexKind kind = store.currentKind;
  app.commandName = "Read";
  if (countOf(kind) != 0 && modifiedOf(kind)) {
    playCue1();
    showMessage("Data in memory! SAVING ... " + std::string(kindWords(kind).plural), CLR_DARK_RED,
                LONG_MESSAGE_TICKS);
    runGuarded(writeCommand);
    app.commandName = "Read";
  }
  std::string folder, name;
  selectFile(folder, name, app.commandName + std::string(kindWords(kind).bracketed),
             FILESELECT_OPEN);
  if (name.empty()) {
    reportAborted();
    refreshPanels();
    return;
  }
  entriesOf(kind) = emptySlots();
  countOf(kind) = 0;
  fileNameOf(kind) = folder + name;
  store.currentFileName = fileNameOf(kind);
  readIndexFile();
  fileSizeOf(kind) = store.lastFileSize;
  refreshPanels();
}
