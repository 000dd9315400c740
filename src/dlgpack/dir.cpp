// DIR: Qt's own folder browser in the old grey look; the picked folder
// comes back as its real path, in its own bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/ansi.h"
#include "core/file_io.h"
#include "dlgpack/dialog_parts.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

using dlgpack::fromNative;
using dlgpack::toNative;

// The bytes of a path as the browser shows it: the start folder's alias
// stands for its bytes, and a part Qt could not decode is looked up.
std::string nativeOf(const QString& path, const QString& alias, const std::string& native) {
  std::string out = "/";
  QString rest = path;
  if (!alias.isEmpty() && (path == alias || path.startsWith(alias + u'/'))) {
    out = native;
    rest = path.mid(alias.size());
  }
  for (const QString& part : rest.split(u'/', Qt::SkipEmptyParts)) {
    std::string name = toNative(part);
    if (part.contains(QChar::ReplacementCharacter)) {
      const std::string found = dlgpack::folderShownAs(out, part);
      if (found.empty()) return {};
      name = found;
    }
    if (out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

// The real path of a folder, as bytes; empty when it is no folder.
std::string realFolder(const std::string& path) {
  if (path.empty()) return {};
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
  struct stat info {};
  if (!real || ::stat(real.get(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return real.get();
}

// The browser, its choice taken in bytes: a folder Qt shows under a name
// it could not decode is still the folder the user picked.
class FolderBrowser : public QFileDialog {
 public:
  FolderBrowser(QString alias, std::string native)
      : QFileDialog(nullptr), alias_(std::move(alias)), native_(std::move(native)) {}
  const std::string& chosen() const { return chosen_; }
  void accept() override {
    const QStringList picked = selectedFiles();
    // The folder the user is in, not a link's name that could be pointed
    // elsewhere later.
    chosen_ =
        picked.isEmpty() ? std::string() : realFolder(nativeOf(picked.front(), alias_, native_));
    if (chosen_.empty()) {
      QFileDialog::accept();  // Qt's own word on a name that is no folder
      return;
    }
    QDialog::accept();
  }

 private:
  QString alias_;
  std::string native_;
  std::string chosen_;
};

}  // namespace

void DIR(std::string& buffer, std::int32_t windowWidth, std::int32_t clientTop, std::int16_t) {
  using dlgpack::u8;
  const std::string start = dlgpack::givenFolder(buffer);
  // A start folder whose name Qt cannot hold faithfully is shown through
  // /proc/self/fd, the alias of a descriptor open on it, as the file
  // selector shows one.
  FileDescriptor held;
  QString alias;
  if (!dlgpack::faithful(start)) {
    held.reset(::open(start.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (held.get() >= 0) alias = QStringLiteral("/proc/self/fd/") + QString::number(held.get());
  }
  FolderBrowser dialog(alias, start);
  dialog.setObjectName(platform::names::DIR);
  dialog.setWindowTitle(QStringLiteral("Directory [Change]"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Only a browser: its own menu could otherwise delete a whole folder
  // tree, or rename one, with nothing going to the trash.
  dialog.setOption(QFileDialog::ReadOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setDirectory(alias.isEmpty() ? fromNative(start) : alias);
  if (!alias.isEmpty()) {
    auto* note = new QLabel(
        QStringLiteral("This folder's name is not text this dialog can show; it is shown as ") +
            alias + QStringLiteral(". Its bytes read as Windows-1252: ") +
            QString::fromStdString(ansiToUtf8(start)),
        &dialog);
    note->setObjectName(QStringLiteral("dirNote"));
    note->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
      grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  dlgpack::paintOldFaceOnFileDialog(&dialog);
  dlgpack::placeFileDialog(&dialog, windowWidth, clientTop);

  platform::trace("utility", {"shown", platform::names::DIR, u8(dialog.windowTitle())});
  const bool accepted = dialog.exec() == QDialog::Accepted;
  const std::string real = accepted ? dialog.chosen() : std::string();
  if (!real.empty()) {
    buffer = real.back() == '/' ? real : real + '/';
    platform::trace("utility", {"done", platform::names::DIR, buffer});
  } else {
    platform::trace("utility", {"cancelled", platform::names::DIR});
  }
  dlgpack::endOfModal();
}
