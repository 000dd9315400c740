// KILL: the picked files of the working folder removed after a question
// that names them: into the desktop's trash where there is one, deleted
// otherwise.
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "core/file_io.h"
#include "core/folder_ops.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"

namespace {

using dlgpack::qs;
using dlgpack::u8;

const QString TITLE = QStringLiteral("Kill File(s)");

// True when path still names the folder held open: the trash takes a path,
// and a folder swapped for a link meanwhile must not send it elsewhere.
bool stillThere(int folder, const QString& path) {
  struct stat held {
  }, named{};
  return ::fstat(folder, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 &&
         S_ISDIR(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

enum class Gone { Trashed, Deleted, Failed };

Gone removeOne(int folder, const QString& folderPath, const QString& name, QString& why) {
  const std::string bare = u8(name);
  if (entryType(folder, bare) != EntryType::File) {
    why = qs(folderOpReason(Error{ErrorKind::NotPlainFile, 0, {}}));
    return Gone::Failed;
  }
  const QString bareFolder = folderPath.size() > 1 ? folderPath.chopped(1) : folderPath;
  if (stillThere(folder, bareFolder) && QFile::moveToTrash(folderPath + name)) {
    return Gone::Trashed;
  }
  const Status result = removeFileIn(folder, bare);
  if (result) return Gone::Deleted;
  why = qs(folderOpReason(result.error()));
  return Gone::Failed;
}

}  // namespace

void KILL(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop) {
  const QString here = dlgpack::givenFolder(folder);
  dlgpack::UtilityDialog dialog(platform::names::KILL, TITLE, here);
  auto* files = dlgpack::plainFileList(here, true);
  auto* filesLabel = new QLabel(QStringLiteral("&Files to kill (pick one or several):"));
  filesLabel->setBuddy(files);
  dialog.body()->addWidget(filesLabel);
  dialog.body()->addWidget(files);

  dialog.onAccept([&] {
    const QStringList names = dlgpack::pickedNames(files);
    if (names.isEmpty()) {
      dlgpack::utilityBox(TITLE, QStringLiteral("Pick the file(s) to kill first!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if (dlgpack::utilityBox(
            TITLE,
            QStringLiteral("Kill %1 file(s) in %2?\n\n").arg(names.size()).arg(here) +
                dlgpack::namesText(names),
            MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return true;
    }
    FileDescriptor held(openFolder(u8(here)));
    if (held.get() < 0) {
      dlgpack::utilityBox(TITLE,
                          QStringLiteral("Cannot open the folder ") + here + QStringLiteral("!"),
                          MB_OK | MB_ICONHAND);
      return true;
    }
    // The trash is given a path: the folder's own, as a working folder
    // named through a link would fail the check that it is still the one held.
    const QString real = QFileInfo(here).canonicalFilePath();
    const QString trashFrom = real.isEmpty() ? here : (real.endsWith(u'/') ? real : real + u'/');
    QStringList trashed, deleted, failed;
    for (const QString& name : names) {
      QString why;
      switch (removeOne(held.get(), trashFrom, name, why)) {
        case Gone::Trashed:
          trashed << name;
          break;
        case Gone::Deleted:
          deleted << name;
          break;
        case Gone::Failed:
          failed << name + QStringLiteral(": ") + why;
          break;
      }
    }
    QStringList report;
    if (!trashed.isEmpty()) {
      report << QStringLiteral("Moved to the trash:\n") + dlgpack::namesText(trashed);
    }
    if (!deleted.isEmpty()) {
      report << QStringLiteral("Deleted (no trash for this volume):\n") +
                    dlgpack::namesText(deleted);
    }
    if (!failed.isEmpty()) report << QStringLiteral("Not killed:\n") + dlgpack::namesText(failed);
    dlgpack::utilityBox(TITLE, report.join(QStringLiteral("\n\n")),
                        failed.isEmpty() ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONHAND);
    return true;
  });
  files->setFocus();
  dialog.run(windowWidth, clientTop);
}
