// FILESELECT: Qt's own file dialog in the old grey look. It hands back a
// folder and a bare name, and tells what kind of entry the user chose.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStorageInfo>
#include <QStyle>
#include <QUrl>
#include <string>

#include "dlgpack/dlgpack.h"
#include "dlgpack/look.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace {

constexpr int DIALOG_WIDTH = 620;
constexpr int DIALOG_HEIGHT = 420;
constexpr int BELOW_CLIENT_TOP = 20;

QString qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
std::string u8(const QString& text) { return text.toUtf8().toStdString(); }

QString withSeparator(QString folder) {
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

// The folder given when it is one, the current folder otherwise.
QString startFolder(const std::string& folder) {
  if (!folder.empty()) {
    const QFileInfo given(qs(folder));
    if (given.isDir()) return QDir::cleanPath(given.absoluteFilePath());
  }
  return QDir::currentPath();
}

bool onReadOnlyVolume(const QByteArray& path) {
  struct statvfs volume {};
  return ::statvfs(path.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

// The old attribute of an entry, from what POSIX has in its place. A name
// that does not exist yet is an ordinary file.
std::int32_t kindOf(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::stat(native.constData(), &info) != 0) return FILE_KIND_ORDINARY;
  if (S_ISDIR(info.st_mode)) {
    return platform::volumeOf(u8(path)) == u8(path) ? FILE_KIND_DISK : FILE_KIND_DIRECTORY;
  }
  if (!S_ISREG(info.st_mode)) return FILE_KIND_SYSTEM;
  if (QFileInfo(path).fileName().startsWith(u'.')) return FILE_KIND_HIDDEN;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || onReadOnlyVolume(native)) {
    return FILE_KIND_READ_ONLY;
  }
  return FILE_KIND_ORDINARY;
}

// Volumes a user may want to change to: the home folder, the root and every
// mounted volume that holds files (not the kernel's own file systems).
QList<QUrl> places() {
  static const QSet<QByteArray> kernelTypes = {
      "proc",      "sysfs",   "devpts",      "devtmpfs", "cgroup", "cgroup2",    "mqueue",
      "debugfs",   "tracefs", "securityfs",  "pstore",   "bpf",    "configfs",   "fusectl",
      "hugetlbfs", "autofs",  "binfmt_misc", "efivarfs", "nsfs",   "rpc_pipefs", "selinuxfs"};
  QList<QUrl> urls{QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(QStringLiteral("/"))};
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (!volume.isValid() || !volume.isReady() || kernelTypes.contains(volume.fileSystemType()))
      continue;
    if (root.startsWith(QStringLiteral("/proc")) || root.startsWith(QStringLiteral("/sys")) ||
        root.startsWith(QStringLiteral("/dev")) ||
        (volume.fileSystemType() == "tmpfs" && root.startsWith(QStringLiteral("/run")))) {
      continue;
    }
    const QUrl url = QUrl::fromLocalFile(root);
    if (QFileInfo(root).isDir() && !urls.contains(url)) urls.append(url);
  }
  return urls;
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

// Qt's file dialog with its own accept: a name ending in "/" (or "." and
// "..") opens that folder; any other name, a folder's included, is the
// user's choice. No overwrite question is asked.
class FileSelector : public QFileDialog {
 public:
  FileSelector() : QFileDialog(nullptr) {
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
  }

  QLineEdit* nameField() const {
    return findChild<QLineEdit*>(platform::names::FILESELECT_NAME_FIELD);
  }
  const QString& chosen() const { return chosen_; }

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
    const QString path = QDir::cleanPath(whole);
    if (opensFolder) {
      if (QFileInfo(path).isDir()) {
        setDirectory(path);
        field->clear();
      }
      return;
    }
    chosen_ = path;
    QDialog::accept();
  }

 private:
  QString chosen_;
};

}  // namespace

std::int32_t FILESELECT(std::string& folder, std::string& name, std::string_view title,
                        std::string_view pattern, std::int32_t windowWidth, std::int32_t clientTop,
                        std::int16_t mode) {
  const bool save = mode == FILESELECT_SAVE;
  const QString shownFolder = startFolder(folder);
  QString filter = qs(pattern).trimmed();
  filter.replace(u';', u' ');
  if (filter.isEmpty()) filter = QStringLiteral("*");

  FileSelector dialog;
  dialog.setWindowTitle(qs(title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setNameFilter(filter);
  dialog.setDirectory(shownFolder);
  dialog.setSidebarUrls(places());
  dlgpack::paintOldFace(&dialog);
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    for (QAbstractButton* button : buttons->buttons()) {
      const bool accepts = buttons->buttonRole(button) == QDialogButtonBox::AcceptRole;
      button->setIcon(platform::look::glyphIcon(accepts ? platform::look::Glyph::Check
                                                        : platform::look::Glyph::Cross));
      button->setObjectName(accepts ? platform::names::OK_BUTTON : platform::names::CANCEL_BUTTON);
    }
  }
  QLineEdit* field = dialog.nameField();
  if (field) {
    field->setText(qs(name));
    field->setFocus();
  }

  const int width = std::max(DIALOG_WIDTH, dialog.sizeHint().width());
  const int height = std::max(DIALOG_HEIGHT, dialog.sizeHint().height());
  const int left = dlgpack::mainWindowArea().isEmpty() && windowWidth > 0
                       ? std::max(0, (windowWidth - width) / 2)
                       : dlgpack::centredLeft(width);
  dialog.setGeometry(left, std::max(0, clientTop + BELOW_CLIENT_TOP), width, height);

  platform::trace("fileselect", {"shown", std::string(title), save ? "save" : "open",
                                 std::string(pattern), u8(withSeparator(shownFolder))});
  const int answer = dialog.exec();
  std::int32_t kind = FILE_KIND_ORDINARY;
  if (answer == QDialog::Accepted && !dialog.chosen().isEmpty()) {
    const QFileInfo entry(dialog.chosen());
    folder = u8(withSeparator(entry.path()));
    name = u8(entry.fileName());
    kind = kindOf(dialog.chosen());
    platform::trace("fileselect", {"chosen", folder, name, std::to_string(kind)});
  } else {
    name.clear();
    platform::trace("fileselect", {"cancelled"});
  }
  dlgpack::endOfModal();
  return kind;
}
