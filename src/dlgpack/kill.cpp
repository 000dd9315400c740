// KILL: the picked files of the working folder removed after a question
// that names them: into the user's own trash, or, where no trash can be
// used, deleted for good only when the question said so.
#include <QLabel>

#include "core/file_io.h"
#include "core/folder_ops.h"
#include "core/trash.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"

namespace {

using dlgpack::qs;
using dlgpack::shownNames;
using dlgpack::shownNative;

const QString TITLE = QStringLiteral("Kill File(s)");

// The picked files sorted by what can become of them, found before
// anything happens.
struct Plan {
  // planFor puts each picked name in exactly one of toTrash, toDelete and failed.
  std::vector<std::string> toTrash, toDelete;
  QStringList failed;  // "name: why", for the report
  // Each distinct reason once, in the order first met.
  QStringList noTrashWhy;
};

// folder and folderPath must mean the same folder: the type check goes through the descriptor, the
// trash lookup through the path. The path is joined to the name with nothing between, so it must
// end in a separator.
Plan planFor(int folder, const std::string& folderPath, const std::vector<std::string>& names) {
  Plan plan;
  for (const std::string& name : names) {
    if (entryType(folder, name) != EntryType::File) {
      plan.failed << shownNative(name) + QStringLiteral(": ") +
                         qs(folderOpReason(Error{ErrorKind::NotPlainFile, 0, {}}));
      continue;
    }
    const Result<std::string> trash = trashFor(folderPath + name);
    if (trash) {
      // Only a Refused error leads to deletion for good. Any other error puts the name in failed,
      // and the file is left alone.
      plan.toTrash.push_back(name);
    } else if (trash.error().kind == ErrorKind::Refused) {
      plan.toDelete.push_back(name);
      const QString why = qs(trash.error().what);
      if (!plan.noTrashWhy.contains(why)) plan.noTrashWhy << why;
    } else {
      plan.failed << shownNative(name) + QStringLiteral(": ") + qs(folderOpReason(trash.error()));
    }
  }
  return plan;
}

// The count and the first list cover every picked name, even those already in failed. With three
// picked and one in toDelete, the text asks about three files, then gives the reasons and names
// the one that would be deleted for good.
QString question(const Plan& plan, const std::vector<std::string>& names, const QString& here) {
  // The folder is filled in last and the names are appended afterwards, so a "%1" inside any of
  // them is not taken for a placeholder.
  QString text = QStringLiteral("Kill %1 file(s) in %2?\n\n").arg(names.size()).arg(here) +
                 dlgpack::namesText(shownNames(names));
  if (plan.toDelete.empty()) return text;
  QStringList why;
  for (QString reason : plan.noTrashWhy) {
    reason[0] = reason[0].toUpper();
    why << reason + u'.';
  }
  return text + QStringLiteral("\n\n") + why.join(u'\n') +
         QStringLiteral("\nSo these are deleted for good:\n") +
         dlgpack::namesText(shownNames(plan.toDelete));
}

}  // namespace

void KILL(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop) {
  const std::string here = dlgpack::givenFolder(folder);
  const QString shownHere = shownNative(here);
  dlgpack::UtilityDialog dialog(platform::names::KILL, TITLE, shownHere);
  auto* files = dlgpack::plainFileList(here, true);
  auto* filesLabel = new QLabel(QStringLiteral("&Files to kill (pick one or several):"));
  filesLabel->setBuddy(files);
  dialog.body()->addWidget(filesLabel);
  dialog.body()->addWidget(files);

  // Gives false only when nothing is picked. A folder that does not open, a declined question and
  // a finished run all give true, whatever failed on the way.
  dialog.onAccept([&] {
    const std::vector<std::string> names = dlgpack::pickedNames(files);
    if (names.empty()) {
      dlgpack::utilityBox(TITLE, QStringLiteral("Pick the file(s) to kill first!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // The same descriptor serves the type check and removeFileIn, so both work in one folder even
    // if its path is renamed while the question is open. moveToTrash goes by path instead.
    FileDescriptor held(openFolder(here));
    if (held.get() < 0) {
      dlgpack::utilityBox(
          TITLE, QStringLiteral("Cannot open the folder ") + shownHere + QStringLiteral("!"),
          MB_OK | MB_ICONHAND);
      return true;
    }
    // The plan must come before the question, whose wording and icon depend on it. It is not const
    // because later failures are added to its failed list.
    Plan plan = planFor(held.get(), here, names);
    if (dlgpack::utilityBox(
            TITLE, question(plan, names, shownHere),
            MB_YESNO | (plan.toDelete.empty() ? MB_ICONQUESTION : MB_ICONEXCLAMATION)) != IDYES) {
      return true;
    }
    std::vector<std::string> trashed, deleted;
    for (const std::string& name : plan.toTrash) {
      const Result<std::string> gone = moveToTrash(here + name);
      if (gone) {
        trashed.push_back(name);
      } else {
        // Never deleted instead: the user agreed to the trash only.
        plan.failed << shownNative(name) + QStringLiteral(": ") + qs(folderOpReason(gone.error()));
      }
    }
    // These names were listed in the question as deleted for good. A failure is noted and the loop
    // goes on with the next name.
    for (const std::string& name : plan.toDelete) {
      const Status gone = removeFileIn(held.get(), name);
      if (gone) {
        deleted.push_back(name);
      } else {
        plan.failed << shownNative(name) + QStringLiteral(": ") + qs(folderOpReason(gone.error()));
      }
    }
    // Never empty: names is not empty, and each name ends up in trashed, deleted or failed. Only
    // parts with names are shown, with a blank line between them.
    QStringList report;
    if (!trashed.empty()) {
      report << QStringLiteral("Moved to the trash:\n") + dlgpack::namesText(shownNames(trashed));
    }
    if (!deleted.empty()) {
      report << QStringLiteral("Deleted for good:\n") + dlgpack::namesText(shownNames(deleted));
    }
    if (!plan.failed.isEmpty()) {
      report << QStringLiteral("Not killed:\n") + dlgpack::namesText(plan.failed);
    }
    // A single failure is enough for the error icon, even when other files were removed.
    dlgpack::utilityBox(TITLE, report.join(QStringLiteral("\n\n")),
                        plan.failed.isEmpty() ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONHAND);
    return true;
  });
  files->setFocus();
  dialog.run(windowWidth, clientTop);
}
