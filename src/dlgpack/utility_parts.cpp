// The frame of the disk utilities' dialogs and their file list.
#include "dlgpack/utility_parts.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "core/ansi.h"
#include "core/paths.h"
#include "dlgpack/dialog_parts.h"
#include "platform/dialogs.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace dlgpack {

namespace {
// Supplies the dialog frame, file list, name conversions and message box that the disk utilities
// build on. File names are kept as bytes from readdir through the list rows to pickedNames, and
// turned into text only for showing or editing, because decoding can lose bytes. A utility
// constructs the dialog, fills body(), sets its handler with onAccept and then calls run, which
// blocks until the dialog ends.
constexpr int DIALOG_WIDTH = 460;
constexpr int BELOW_CLIENT_TOP = 20;
constexpr int NAMES_SHOWN = 12;
}  // namespace

QString fromNative(const std::string& bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
std::string toNative(const QString& text) {
  const QByteArray bytes = QFile::encodeName(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
// Under a UTF-8 locale the lone byte E9 decodes to the replacement character, which encodes as EF
// BF BD, so the comparison fails and the name counts as not faithful.
bool faithful(const std::string& bytes) { return toNative(fromNative(bytes)) == bytes; }

QString editableNative(const std::string& bytes) {
  return faithful(bytes) ? fromNative(bytes) : qs(ansiToUtf8(bytes));
}
QString shownNative(const std::string& bytes) {
  if (faithful(bytes)) return fromNative(bytes);
  return editableNative(bytes) + QStringLiteral("  [Windows-1252]");
}

std::string givenFolder(std::string_view folder) {
  std::string path;
  // A NUL would cut the path short in system calls, so such a folder is treated as if none were
  // given. A relative one is joined to the current folder: "docs" under "/home/u" becomes
  // "/home/u/docs/".
  if (!folder.empty() && folder.find('\0') == std::string_view::npos) {
    path = folder.front() == '/' ? std::string(folder)
                                 : platform::currentDirectory() + "/" + std::string(folder);
  }
  if (path.empty() || !isFolder(path)) path = platform::currentDirectory();
  path = platform::absolutePath(path);
  // The root already ends in a slash and must not get a second one.
  if (path.back() != '/') path += '/';
  return path;
}

UtilityDialog::UtilityDialog(const char* objectName, const QString& title, const QString& folder)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint) {
  setObjectName(objectName);
  setWindowTitle(title);
  setWindowModality(Qt::ApplicationModal);
  paintOldFace(this);
  auto* where = new QLabel(QStringLiteral("Folder: ") + folder);
  where->setObjectName(platform::names::UTILITY_FOLDER);
  where->setTextFormat(Qt::PlainText);
  // Placed in the outer layout while still empty, so whatever a utility adds later appears between
  // the folder line and the buttons.
  body_ = new QVBoxLayout;
  ok_ = oldButton(true);
  ok_->setDefault(true);
  auto* cancel = oldButton(false);
  // accept is virtual, so the click reaches the override below even though the connection names
  // QDialog's.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 10);
  layout->setSpacing(10);
  layout->addWidget(where);
  layout->addLayout(body_);
  layout->addLayout(buttons);
}

void UtilityDialog::accept() {
  // Without a handler OK simply closes. A handler returning false skips the base call, and exec
  // goes on running.
  if (!accept_ || accept_()) QDialog::accept();
}

bool UtilityDialog::run(std::int32_t windowWidth, std::int32_t clientTop) {
  // Measured here and not in the constructor, because the controls added to body() count towards
  // the size hint.
  const int width = std::max(DIALOG_WIDTH, sizeHint().width());
  resize(width, sizeHint().height());
  // The caller's width is used only when the main window has no area: 800 gives (800 - 460) / 2 =
  // 170. A dialog wider than the window starts at 0.
  const int left = mainWindowArea().isEmpty() && windowWidth > 0
                       ? std::max(0, (windowWidth - width) / 2)
                       : centredLeft(width);
  move(left, std::max(0, clientTop + BELOW_CLIENT_TOP));
  platform::trace("utility", {"shown", u8(objectName()), u8(windowTitle())});
  const bool done = exec() == QDialog::Accepted;
  platform::trace("utility", {done ? "done" : "cancelled", u8(objectName())});
  endOfModal();
  return done;
}

QListWidget* plainFileList(const std::string& folder, bool several) {
  auto* list = new QListWidget;
  list->setObjectName(platform::names::UTILITY_LIST);
  list->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
  // Read as bytes, so that every name the folder holds is offered.
  std::vector<std::pair<QString, std::string>> rows;
  if (::DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      // The entry is examined relative to the open folder and without following links, so a link
      // fails S_ISREG. An entry that vanished since readdir fails fstatat and is skipped.
      struct stat info {};
      if (name == "." || name == ".." ||
          ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(info.st_mode)) {
        continue;
      }
      rows.emplace_back(shownNative(name), name);
    }
    ::closedir(dir);
  }
  // Names equal but for case are ordered by their bytes, which keeps the order independent of
  // readdir: "README" comes before "readme".
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const int order = a.first.compare(b.first, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.second < b.second;
  });
  for (const auto& [shown, bytes] : rows) {
    // Passing the list as parent appends the row and makes the list its owner.
    auto* row = new QListWidgetItem(shown, list);
    row->setData(Qt::UserRole, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  list->setMinimumHeight(180);
  return list;
}

std::string folderShownAs(const std::string& base, const QString& shown) {
  std::string found;
  // Different undecodable names can decode to the same text, so the matches are counted and two or
  // more give an empty result rather than a guess. Unlike plainFileList, this follows links, so a
  // link to a folder counts.
  int fits = 0;
  if (::DIR* dir = ::opendir(base.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      struct stat info {};
      if (fromNative(entry->d_name) == shown &&
          ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) {
        found = entry->d_name;
        ++fits;
      }
    }
    ::closedir(dir);
  }
  return fits == 1 ? found : std::string();
}

std::string nameOf(const QListWidgetItem* row) {
  const QByteArray bytes = row->data(Qt::UserRole).toByteArray();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::vector<std::string> pickedNames(const QListWidget* list) {
  std::vector<std::string> names;
  // Names come back in the list's order from top to bottom, not in the order they were picked.
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) names.push_back(nameOf(list->item(row)));
  }
  return names;
}

QStringList shownNames(const std::vector<std::string>& names) {
  QStringList shown;
  for (const std::string& name : names) shown << shownNative(name);
  return shown;
}

int utilityBox(const QString& title, const QString& text, UINT style) {
  QString shown = text;
  // Doubled so that an ampersand in a file name is not taken as a mnemonic mark: "R&D.txt" is
  // passed as "R&&D.txt".
  shown.replace(u'&', QStringLiteral("&&"));
  return BWCCMessageBox(mainWindowHandle(), u8(shown), u8(title), style);
}

QString namesText(const QStringList& names) {
  QStringList shown = names.mid(0, NAMES_SHOWN);
  // Fifteen names give twelve lines and "... and 3 more"; exactly twelve get no extra line.
  if (names.size() > NAMES_SHOWN) {
    shown << QStringLiteral("... and %1 more").arg(names.size() - NAMES_SHOWN);
  }
  return shown.join(u'\n');
}

}  // namespace dlgpack
