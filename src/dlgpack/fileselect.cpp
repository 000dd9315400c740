// FILESELECT: Qt's own file dialog in the old grey look. It hands back a
// folder and a bare name, and tells what kind of entry the user chose.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/ansi.h"
#include "core/paths.h"
#include "dlgpack/dialog_parts.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/dialogs.h"
#include "platform/names.h"
#include "platform/qt_text.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/volumes.h"

namespace {

using dlgpack::faithful;
using dlgpack::fromNative;
using dlgpack::toNative;
using platform::qs;

std::string withSeparator(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Where the selector opens and the places it offers, all asked at once
// within the volumes' bound, so that a folder whose server is silent is
// passed over, never waited on: the folder given when it is one, else the
// current folder, else the home folder, else the root. The places are the
// home folder, the root and every user volume (the one rule Free Space
// lists too) that answers.
struct Opening {
  std::string start;
  std::string silentStart;  // the folder given, when it did not answer
  std::vector<std::string> places;
};

Opening opening(const std::string& folder) {
  const std::string given = folder.empty() ? std::string() : platform::absolutePath(folder);
  const std::string current = platform::absolutePath(platform::currentDirectory());
  const std::string home = toNative(QDir::homePath());
  std::vector<std::string> places{home, "/"};
  for (const Mount& mount : platform::userVolumes()) places.push_back(mount.root);
  // Each folder asked once: one asked twice would count as still silent.
  std::vector<std::string> asked;
  for (const std::string& path : places) {
    if (std::find(asked.begin(), asked.end(), path) == asked.end()) asked.push_back(path);
  }
  for (const std::string& path : {given, current}) {
    if (!path.empty() && std::find(asked.begin(), asked.end(), path) == asked.end()) {
      asked.push_back(path);
    }
  }
  const std::vector<platform::VolumeAnswer> answers = platform::askVolumes(asked);
  auto answerFor = [&](const std::string& path) {
    return answers[static_cast<std::size_t>(std::find(asked.begin(), asked.end(), path) -
                                            asked.begin())];
  };
  Opening out;
  for (const std::string& path : {given, current, home}) {
    if (!path.empty() && answerFor(path).usable) {
      out.start = path;
      break;
    }
  }
  if (out.start.empty()) out.start = "/";
  if (!given.empty() && !answerFor(given).answered) out.silentStart = given;
  for (const std::string& path : places) {
    if ((path == "/" || answerFor(path).usable) &&
        std::find(out.places.begin(), out.places.end(), path) == out.places.end()) {
      out.places.push_back(path);
    }
  }
  return out;
}

bool onReadOnlyVolume(const std::string& path) {
  struct statvfs volume {};
  return ::statvfs(path.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

// The old attribute of an entry, from what POSIX has in its place. A name
// that does not exist yet is an ordinary file.
std::int32_t kindOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FILE_KIND_ORDINARY;
  if (S_ISDIR(info.st_mode)) {
    return platform::volumeOf(path) == path ? FILE_KIND_DISK : FILE_KIND_DIRECTORY;
  }
  if (!S_ISREG(info.st_mode)) return FILE_KIND_SYSTEM;
  if (path.substr(path.rfind('/') + 1).front() == '.') return FILE_KIND_HIDDEN;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || onReadOnlyVolume(path)) {
    return FILE_KIND_READ_ONLY;
  }
  return FILE_KIND_ORDINARY;
}

// Icons and type names from what a folder listing already knows, never from
// a file's contents: reading one to guess its type blocks for good on a
// kernel file such as /proc/kmsg, and decoding theme icons costs more than
// the rest of the dialog.
class PlainIcons : public QAbstractFileIconProvider {
 public:
  PlainIcons() {
    QStyle* style = QApplication::style();
    folder_ = style->standardIcon(QStyle::SP_DirIcon);
    file_ = style->standardIcon(QStyle::SP_FileIcon);
    drive_ = style->standardIcon(QStyle::SP_DriveHDIcon);
    computer_ = style->standardIcon(QStyle::SP_ComputerIcon);
  }
  QIcon icon(IconType type) const override {
    switch (type) {
      case Computer:
      case Network:
        return computer_;
      case Drive:
        return drive_;
      case Folder:
      case Desktop:
      case Trashcan:
        return folder_;
      case File:
        return file_;
    }
    return file_;
  }
  QIcon icon(const QFileInfo& info) const override { return info.isDir() ? folder_ : file_; }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Folder");
    if (info.isSymLink()) return QStringLiteral("Link");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }

 private:
  QIcon folder_, file_, drive_, computer_;
};

// Qt's dialog puts the home folder among its places as it is made, and
// asks that folder there and then, however long its volume takes: it is
// made with HOME naming the root, and the home folder is offered
// afterwards among the places only when it answered.
class RootAsHome {
 public:
  RootAsHome() : had_(qEnvironmentVariableIsSet("HOME")), home_(qgetenv("HOME")) {
    qputenv("HOME", "/");
  }
  void restore() {
    if (done_) return;
    done_ = true;
    if (had_) {
      qputenv("HOME", home_);
    } else {
      qunsetenv("HOME");
    }
  }
  ~RootAsHome() { restore(); }

 private:
  bool had_;
  QByteArray home_;
  bool done_ = false;
};

// Qt's file dialog with its own accept: a name ending in "/" (or "." and
// "..") opens that folder; any other name, a folder's included, is the
// user's choice. No overwrite question is asked. A folder whose name Qt
// cannot hold faithfully is shown through /proc/self/fd, the alias of a
// descriptor open on it, with a line that says so; what the user picks
// there is handed back under the folder's own bytes.
class FileSelector : private RootAsHome, public QFileDialog {
 public:
  FileSelector() : QFileDialog(nullptr) {
    restore();
    setObjectName(platform::names::FILESELECT);
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setOption(QFileDialog::DontUseCustomDirectoryIcons);
    // One for the whole run: the model's own thread may still ask it while
    // a dialog goes.
    static PlainIcons* const icons = new PlainIcons;
    setIconProvider(icons);
    setFileMode(QFileDialog::AnyFile);
    setWindowModality(Qt::ApplicationModal);
    // Folders of earlier runs are no places of this one.
    setHistory({});
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("fileselectNote"));
    note_->setWordWrap(true);
    note_->hide();
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
      grid->addWidget(note_, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& entered) {
      // Up from an alias leads to the folder above the real one.
      if (entered == ALIAS_ROOT && !lastAlias_.empty()) {
        const std::string above = folderOf(lastAlias_);
        QMetaObject::invokeMethod(
            this, [this, above] { showFolder(above); }, Qt::QueuedConnection);
        return;
      }
      noteFor(entered);
    });
  }
  ~FileSelector() override {
    for (const int fd : descriptors_) ::close(fd);
  }

  QLineEdit* nameField() const {
    return findChild<QLineEdit*>(platform::names::FILESELECT_NAME_FIELD);
  }
  const std::string& chosen() const { return chosen_; }

  void showFolder(const std::string& native) {
    const QString shown = showable(native);
    setDirectory(shown);
    noteFor(shown);
  }

  // The places as the dialog shows them: a folder named in other bytes
  // is given through its alias.
  QList<QUrl> places(const std::vector<std::string>& folders) {
    QList<QUrl> urls;
    for (const std::string& folder : folders) urls.append(QUrl::fromLocalFile(showable(folder)));
    return urls;
  }

  // A line under the listing, until another folder is entered.
  void tell(const QString& text) {
    note_->setText(text);
    note_->show();
  }

  // A path as shown in the dialog, as the bytes it stands for.
  std::string nativeOf(const QString& path) const {
    for (const auto& [alias, native] : aliases_) {
      if (path == alias) return native;
      if (path.startsWith(alias + u'/')) return native + toNative(path.mid(alias.size()));
    }
    return toNative(path);
  }

  void accept() override {
    QLineEdit* field = nameField();
    QString typed = field ? field->text() : QString();
    if (typed.isEmpty()) return;
    if (typed == u'~' || typed.startsWith(QStringLiteral("~/"))) {
      typed = QDir::homePath() + typed.mid(1);
    }
    const QString whole =
        QDir::isAbsolutePath(typed) ? typed : directory().absolutePath() + u'/' + typed;
    const QString last = typed.section(u'/', -1);
    const bool opensFolder =
        typed.endsWith(u'/') || last == QStringLiteral(".") || last == QStringLiteral("..");
    const std::string path = platform::absolutePath(nativeOf(whole));
    if (opensFolder) {
      // Asked within the bound: the folder typed may be on a silent volume.
      const platform::VolumeAnswer folder = platform::askVolumes({path}).front();
      if (!folder.answered) {
        tell(dlgpack::shownNative(path) + QStringLiteral(" does not answer."));
      } else if (folder.usable) {
        showFolder(path);
        field->clear();
      }
      return;
    }
    // A name Qt could not decode stands for no folder that exists: nothing
    // is handed back that the user did not see.
    if (whole.contains(QChar::ReplacementCharacter) && !isFolder(folderOf(path))) {
      BWCCMessageBox(nullptr,
                     "The folder's name cannot be shown faithfully here, so it cannot be "
                     "chosen: pick the folder again!",
                     "File", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    chosen_ = path;
    QDialog::accept();
  }

 private:
  static inline const QString ALIAS_ROOT = QStringLiteral("/proc/self/fd");

  QString showable(const std::string& native) {
    if (faithful(native)) return fromNative(native);
    for (const auto& [alias, known] : aliases_) {
      if (known == native) {
        lastAlias_ = native;
        return alias;
      }
    }
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fromNative(native);
    descriptors_.push_back(fd);
    const QString alias = ALIAS_ROOT + u'/' + QString::number(fd);
    aliases_.emplace_back(alias, native);
    lastAlias_ = native;
    return alias;
  }

  void noteFor(const QString& shown) {
    for (const auto& [alias, native] : aliases_) {
      if (shown == alias || shown.startsWith(alias + u'/')) {
        lastAlias_ = native;
        note_->setText(QStringLiteral("This folder's name is not text this dialog can show; "
                                      "it is shown as ") +
                       alias + QStringLiteral(". Its bytes read as Windows-1252: ") +
                       QString::fromStdString(ansiToUtf8(native)));
        note_->show();
        return;
      }
    }
    note_->hide();
  }

  QLabel* note_ = nullptr;
  std::vector<std::pair<QString, std::string>> aliases_;  // alias, the folder's bytes
  std::vector<int> descriptors_;
  std::string lastAlias_;  // the bytes of the last folder shown through an alias
  std::string chosen_;
};

}  // namespace

std::int32_t FILESELECT(std::string& folder, std::string& name, std::string_view title,
                        std::string_view pattern, std::int32_t windowWidth, std::int32_t clientTop,
                        std::int16_t mode) {
  const bool save = mode == FILESELECT_SAVE;
  const Opening where = opening(folder);
  const std::string& start = where.start;
  QString filter = qs(pattern).trimmed();
  filter.replace(u';', u' ');
  if (filter.isEmpty()) filter = QStringLiteral("*");

  FileSelector dialog;
  dialog.setWindowTitle(qs(title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setNameFilter(filter);
  dialog.showFolder(start);
  dialog.setSidebarUrls(dialog.places(where.places));
  if (!where.silentStart.empty()) {
    dialog.tell(dlgpack::shownNative(where.silentStart) +
                QStringLiteral(" does not answer; this is the folder shown instead."));
    platform::trace("fileselect", {"not answering", where.silentStart});
  }
  dlgpack::paintOldFaceOnFileDialog(&dialog);
  QLineEdit* field = dialog.nameField();
  if (field) {
    field->setText(qs(name));
    field->setFocus();
  }

  dlgpack::placeFileDialog(&dialog, windowWidth, clientTop);

  platform::trace("fileselect", {"shown", std::string(title), save ? "save" : "open",
                                 std::string(pattern), withSeparator(start)});
  const int answer = dialog.exec();
  std::int32_t kind = FILE_KIND_ORDINARY;
  if (answer == QDialog::Accepted && !dialog.chosen().empty()) {
    const std::string& chosen = dialog.chosen();
    folder = withSeparator(folderOf(chosen));
    name = chosen.substr(chosen.rfind('/') + 1);
    kind = kindOf(chosen);
    platform::trace("fileselect", {"chosen", folder, name, std::to_string(kind)});
  } else {
    name.clear();
    platform::trace("fileselect", {"cancelled"});
  }
  dlgpack::endOfModal();
  return kind;
}
