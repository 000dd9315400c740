// RENAME: one picked file of the working folder given a new name, never
// over a name that is taken.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <cerrno>

#include "core/file_io.h"
#include "core/folder_ops.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"

namespace {
// Renames one regular file of a folder through a dialog with a file list and a name field. The
// folder argument is resolved once, and the list, the folder line and the rename all use that
// result. Picking a row fills the field, and OK runs the handler given to onAccept, whose return
// value decides whether the dialog closes. The old name travels as the bytes stored in its row, so
// it still matches the file when its shown text does not.
const QString TITLE = QStringLiteral("Rename a File");
}  // namespace

void RENAME(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop) {
  using dlgpack::qs;
  using dlgpack::shownNative;
  const std::string here = dlgpack::givenFolder(folder);
  dlgpack::UtilityDialog dialog(platform::names::RENAME, TITLE, shownNative(here));
  auto* files = dlgpack::plainFileList(here, false);
  auto* name = new QLineEdit;
  name->setObjectName(platform::names::UTILITY_NAME);
  name->setMaxLength(255);
  auto* label = new QLabel(QStringLiteral("&New name:"));
  label->setBuddy(name);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(name, 1);
  auto* filesLabel = new QLabel(QStringLiteral("&File to rename:"));
  filesLabel->setBuddy(files);
  dialog.body()->addWidget(filesLabel);
  dialog.body()->addWidget(files);
  dialog.body()->addLayout(row);
  // The field gets the unmarked text, since the "[Windows-1252]" mark would otherwise become part
  // of the new name. A null row, when nothing is current, empties it.
  QObject::connect(files, &QListWidget::currentItemChanged, name, [name](QListWidgetItem* row) {
    name->setText(row ? dlgpack::editableNative(dlgpack::nameOf(row)) : QString());
  });

  dialog.onAccept([&] {
    const std::vector<std::string> picked = dlgpack::pickedNames(files);
    const QString newName = name->text();
    const std::string newBytes = dlgpack::toNative(newName);
    if (picked.empty() || newName.isEmpty()) {
      dlgpack::utilityBox(TITLE, QStringLiteral("Pick a file and type its new name first!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    const std::string& old = picked.front();
    // An unchanged name leaves the dialog up without a message. A name that is not faithful
    // differs even unedited: under a UTF-8 locale the lone byte E9 is offered as é, which encodes
    // as C3 A9.
    if (newBytes == old) return false;
    if (!isBareName(newBytes)) {
      dlgpack::utilityBox(
          TITLE,
          newName + QStringLiteral(" ") + qs(folderOpReason(Error{ErrorKind::BadName, 0, {}})),
          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    FileDescriptor held(openFolder(here));
    const Status result = held.get() < 0 ? Status(errorFromErrno(ErrorKind::CannotOpen, here))
                                         : renameNoReplace(held.get(), old, newBytes);
    // The rename itself reports a taken name, so no separate check can go stale before it. The
    // dialog stays up for another name.
    if (!result && result.error().kind == ErrorKind::Exists) {
      dlgpack::utilityBox(TITLE, newName + QStringLiteral(" already exists: nothing renamed!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // Other failures close the dialog, because the handler returns true here as it does after
    // success.
    if (!result) {
      dlgpack::utilityBox(TITLE,
                          QStringLiteral("Cannot rename ") + shownNative(old) +
                              QStringLiteral(": ") + qs(folderOpReason(result.error())),
                          MB_OK | MB_ICONHAND);
      return true;
    }
    dlgpack::utilityBox(TITLE, shownNative(old) + QStringLiteral(" renamed to ") + newName,
                        MB_OK | MB_ICONINFORMATION);
    return true;
  });
  files->setFocus();
  dialog.run(windowWidth, clientTop);
}
