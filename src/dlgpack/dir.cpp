// DIR: Qt's own folder browser in the old grey look; the picked folder
// comes back as its real path.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <algorithm>

#include "dlgpack/dialog_parts.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"
#include "platform/testing.h"

void DIR(std::string& buffer, std::int32_t windowWidth, std::int32_t clientTop, std::int16_t) {
  using dlgpack::qs;
  using dlgpack::u8;
  const QString start = dlgpack::fromNative(dlgpack::givenFolder(buffer));
  QFileDialog dialog(nullptr);
  dialog.setObjectName(platform::names::DIR);
  dialog.setWindowTitle(QStringLiteral("Directory [Change]"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Only a browser: its own menu could otherwise delete a whole folder
  // tree, or rename one, with nothing going to the trash.
  dialog.setOption(QFileDialog::ReadOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setDirectory(start);
  dlgpack::paintOldFaceOnFileDialog(&dialog);
  dlgpack::placeFileDialog(&dialog, windowWidth, clientTop);

  platform::trace("utility", {"shown", platform::names::DIR, u8(dialog.windowTitle())});
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // The folder the user is in, not a link's name that could be pointed
  // elsewhere later.
  const QString real =
      accepted ? QFileInfo(dialog.selectedFiles().front()).canonicalFilePath() : QString();
  if (!real.isEmpty() && QFileInfo(real).isDir()) {
    buffer = u8(real.endsWith(u'/') ? real : real + u'/');
    platform::trace("utility", {"done", platform::names::DIR, buffer});
  } else {
    platform::trace("utility", {"cancelled", platform::names::DIR});
  }
  dlgpack::endOfModal();
}
