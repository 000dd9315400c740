// MAKE: a new folder of the typed name in the working folder.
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
const QString TITLE = QStringLiteral("Create a Folder");
}  // namespace

// The accept handler returns false for a bad or existing name, and true after success or any other
// failure.
void MAKE(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop) {
  using dlgpack::qs;
  const std::string here = dlgpack::givenFolder(folder);
  const QString shownHere = dlgpack::shownNative(here);
  dlgpack::UtilityDialog dialog(platform::names::MAKE, TITLE, shownHere);
  auto* name = new QLineEdit;
  name->setObjectName(platform::names::UTILITY_NAME);
  // Counts QString's 16-bit units, not the bytes that toNative makes of them.
  name->setMaxLength(255);
  auto* label = new QLabel(QStringLiteral("&New folder:"));
  // The buddy makes the label's Alt+N shortcut move the focus to the input field.
  label->setBuddy(name);
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(name, 1);
  dialog.body()->addLayout(row);

  // Captures by reference, so it may run only while MAKE's locals exist, as they do during
  // dialog.run below.
  dialog.onAccept([&] {
    const QString wanted = name->text();
    const std::string bytes = dlgpack::toNative(wanted);
    // The name is checked before the folder is touched. An empty one has nothing to quote, so the
    // message begins with "The name" instead.
    if (!isBareName(bytes)) {
      dlgpack::utilityBox(TITLE,
                          (wanted.isEmpty() ? QStringLiteral("The name") : wanted) +
                              QStringLiteral(" ") +
                              qs(folderOpReason(Error{ErrorKind::BadName, 0, {}})),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // Opened anew at each accept, and the new folder is made relative to this descriptor. errno
    // has to be read before another call can change it.
    FileDescriptor held(openFolder(here));
    const Status result = held.get() < 0 ? Status(errorFromErrno(ErrorKind::CannotOpen, here))
                                         : makeFolderIn(held.get(), bytes);
    // Must come before the general failure below, which would otherwise report an existing name as
    // "Cannot create" and return true.
    if (!result && result.error().kind == ErrorKind::Exists) {
      dlgpack::utilityBox(TITLE, wanted + QStringLiteral(" already exists!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    if (!result) {
      dlgpack::utilityBox(TITLE,
                          QStringLiteral("Cannot create ") + wanted + QStringLiteral(": ") +
                              qs(folderOpReason(result.error())),
                          MB_OK | MB_ICONHAND);
      return true;
    }
    dlgpack::utilityBox(
        TITLE, QStringLiteral("Folder ") + wanted + QStringLiteral(" created in ") + shownHere,
        MB_OK | MB_ICONINFORMATION);
    return true;
  });
  name->setFocus();
  dialog.run(windowWidth, clientTop);
}
