// The frame of the disk utilities' dialogs and their file list.
#include "dlgpack/utility_parts.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "dlgpack/dialog_parts.h"
#include "platform/dialogs.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace dlgpack {

namespace {
constexpr int DIALOG_WIDTH = 460;
constexpr int BELOW_CLIENT_TOP = 20;
constexpr int NAMES_SHOWN = 12;
}  // namespace

QString givenFolder(std::string_view folder) {
  QString path =
      folder.empty() ? QString() : QDir::cleanPath(QFileInfo(qs(folder)).absoluteFilePath());
  if (path.isEmpty() || !QFileInfo(path).isDir()) path = QDir::currentPath();
  if (!path.endsWith(u'/')) path += u'/';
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
  body_ = new QVBoxLayout;
  ok_ = oldButton(true);
  ok_->setDefault(true);
  auto* cancel = oldButton(false);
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
  if (!accept_ || accept_()) QDialog::accept();
}

bool UtilityDialog::run(std::int32_t windowWidth, std::int32_t clientTop) {
  const int width = std::max(DIALOG_WIDTH, sizeHint().width());
  resize(width, sizeHint().height());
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

QListWidget* plainFileList(const QString& folder, bool several) {
  auto* list = new QListWidget;
  list->setObjectName(platform::names::UTILITY_LIST);
  list->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
  QDir dir(folder);
  dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  for (const QString& name : dir.entryList()) {
    struct stat info {};
    const QByteArray path = QFile::encodeName(folder + name);
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)) list->addItem(name);
  }
  list->setMinimumHeight(180);
  return list;
}

QStringList pickedNames(const QListWidget* list) {
  QStringList names;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->isSelected()) names << list->item(row)->text();
  }
  return names;
}

int utilityBox(const QString& title, const QString& text, UINT style) {
  QString shown = text;
  shown.replace(u'&', QStringLiteral("&&"));
  return BWCCMessageBox(mainWindowHandle(), u8(shown), u8(title), style);
}

QString namesText(const QStringList& names) {
  QStringList shown = names.mid(0, NAMES_SHOWN);
  if (names.size() > NAMES_SHOWN) {
    shown << QStringLiteral("... and %1 more").arg(names.size() - NAMES_SHOWN);
  }
  return shown.join(u'\n');
}

}  // namespace dlgpack
