// Write and Read: the file selector, the questions, the backup, and the
// reader that makes memory equal to the file.
#include "store/file_commands.h"

#include <chrono>
#include <optional>
#include <string>

#include "core/atomic_file.h"
#include "core/backup_name.h"
#include "core/file_identity.h"
#include "core/index_lock.h"
#include "core/index_store.h"
#include "core/listing.h"
#include "core/paths.h"
#include "core/resets.h"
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

std::chrono::milliseconds lockWait = INDEX_LOCK_WAIT;
const bool lockWaitResetRegistered = registerReset([] { lockWait = INDEX_LOCK_WAIT; });

// Takes the index's lock for the write, and makes sure the file is still the
// version this program read of it (when it read it). When another program
// has changed it since, the user is asked (without the lock held, so that
// program is not kept waiting): writing anyway keeps that version as the
// backup. False when the user cancelled; the lock is then not held.
bool lockUnchanged(IndexKind kind, const std::string& name, IndexLock& lock, std::string& backup) {
  const std::string& target = store.currentFileName;
  // A link that leads to no file is refused before anything is made for it.
  const std::string kept = backupName(orFail(writtenPath(target)));
  lock = orFail(lockIndex(target, lockWait));
  std::optional<FileIdentity> expected = versionReadAt(kind, target);
  while (expected) {
    const std::optional<FileIdentity> now = orFail(identityOfPath(target));
    if (!now || *now == *expected) return true;  // a removed file loses nothing
    lock.release();
    SetCursor(CursorShape::Arrow);
    playCue2();
    if (ask(upperShown(name) + " was changed by another program since it was read! Write anyway, " +
                "keeping that version as " + upperShown(bareFileName(kept)) + "?",
            BOX_YES_NO) != IDYES) {
      reportAborted();
      return false;
    }
    SetCursor(CursorShape::Hourglass);
    backup = kept;
    lock = orFail(lockIndex(target, lockWait));
    expected = now;  // the version the user agreed to replace
  }
  return true;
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
  // Held from the check to the rename: no other program of ours writes the
  // index in between.
  IndexLock lock;
  if (!lockUnchanged(kind, name, lock, backup)) return;
  showMessage("Writing ... " + upperShown(name), CLR_DARK_RED, SHORT_MESSAGE_TICKS);
  // The records reach the disk in full before they replace the old file;
  // the backup takes the old file's name only right before that.
  orFail(replaceFile(store.currentFileName, crLfLines(entriesOf(kind), countOf(kind)), backup));
  lock.release();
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

std::chrono::milliseconds& indexLockWait() { return lockWait; }
