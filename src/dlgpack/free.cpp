// FREE: the machine's volumes with their free space; the user picks one.
#include <QFileInfo>
#include <QHeaderView>
#include <QSet>
#include <QStorageInfo>
#include <QTreeWidget>
#include <algorithm>

#include "core/kilobytes.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"
#include "platform/system.h"

namespace {

using dlgpack::qs;
using dlgpack::u8;

struct Volume {
  QString root, type;
  std::int64_t free = -1, total = -1;
};

// File systems of the kernel and the system's own, which hold no user files.
bool pseudoType(const QByteArray& type) {
  static const QSet<QByteArray> types = {
      "proc",      "sysfs",    "devpts",          "devtmpfs",   "cgroup", "cgroup2",    "mqueue",
      "debugfs",   "tracefs",  "securityfs",      "pstore",     "bpf",    "configfs",   "fusectl",
      "hugetlbfs", "autofs",   "binfmt_misc",     "efivarfs",   "nsfs",   "rpc_pipefs", "selinuxfs",
      "ramfs",     "squashfs", "fuse.gvfsd-fuse", "fuse.portal"};
  return types.contains(type);
}

// The mount points worth a user's look: real file systems; an overlay only
// as the root (a container's own), never the layers under it.
QList<Volume> volumes() {
  QList<Volume> found;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    const QByteArray type = volume.fileSystemType();
    if (!volume.isValid() || !volume.isReady() || pseudoType(type)) continue;
    if (type == "overlay" && root != QStringLiteral("/")) continue;
    const bool systemArea =
        root.startsWith(QStringLiteral("/proc")) || root.startsWith(QStringLiteral("/sys")) ||
        root.startsWith(QStringLiteral("/dev")) || root.startsWith(QStringLiteral("/run")) ||
        root.startsWith(QStringLiteral("/snap/"));
    if (systemArea || !QFileInfo(root).isDir()) continue;
    if (std::any_of(found.begin(), found.end(), [&](const Volume& v) { return v.root == root; }))
      continue;
    found.append(
        {root, QString::fromLatin1(type), platform::freeBytes(u8(root)), volume.bytesTotal()});
  }
  std::sort(found.begin(), found.end(),
            [](const Volume& a, const Volume& b) { return a.root < b.root; });
  return found;
}

QString sizeText(std::int64_t bytes) {
  return bytes < 0 ? QStringLiteral("?") : qs(formatKilobytes(bytes));
}

// The row of the volume that holds path: its mount point, or the deepest
// mount point above it.
int rowHolding(const QList<Volume>& list, const std::string& path) {
  const QString volume = qs(path.empty() ? std::string() : platform::volumeOf(path));
  const QString wanted = volume.isEmpty() ? qs(path) : volume;
  int best = -1;
  for (int i = 0; i < list.size(); ++i) {
    const QString& root = list[i].root;
    const bool holds =
        wanted == root || root == QStringLiteral("/") || wanted.startsWith(root + u'/');
    if (holds && (best < 0 || root.size() > list[best].root.size())) best = i;
  }
  return best;
}

}  // namespace

std::int16_t FREE(std::string& buffer, std::int32_t windowWidth, std::int32_t clientTop,
                  std::string& drive, std::int16_t none) {
  const QList<Volume> list = volumes();
  const QString title = buffer.empty() ? QStringLiteral("Disk Free Space") : qs(buffer);
  dlgpack::UtilityDialog dialog(platform::names::FREE, title, QStringLiteral("(all volumes)"));
  auto* table = new QTreeWidget;
  table->setObjectName(platform::names::UTILITY_LIST);
  table->setAccessibleName(QStringLiteral("Volumes and their free space"));
  table->setRootIsDecorated(false);
  table->setHeaderLabels({QStringLiteral("Volume"), QStringLiteral("Type"), QStringLiteral("Free"),
                          QStringLiteral("Size")});
  for (const Volume& v : list) {
    auto* row = new QTreeWidgetItem(table, {v.root, v.type, sizeText(v.free), sizeText(v.total)});
    row->setTextAlignment(2, Qt::AlignRight);
    row->setTextAlignment(3, Qt::AlignRight);
  }
  table->setMinimumHeight(160);
  const int preselected = rowHolding(list, drive);
  if (preselected >= 0) table->setCurrentItem(table->topLevelItem(preselected));
  QObject::connect(table, &QTreeWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  dialog.body()->addWidget(table);
  // Every column as wide as its widest text, in the dialog's own font, so
  // no mount point is cut short; the volume column takes what is left.
  table->ensurePolished();
  table->header()->setStretchLastSection(false);
  table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  int wanted = 0;
  for (int column = 0; column < table->columnCount(); ++column) {
    int widest = table->header()->sectionSizeHint(column);
    for (int row = 0; row < table->topLevelItemCount(); ++row) {
      widest = std::max(
          widest, table->fontMetrics().horizontalAdvance(table->topLevelItem(row)->text(column)));
    }
    wanted += widest + 24;
  }
  table->setMinimumWidth(std::min(wanted + 2 * table->frameWidth(), 860));
  dialog.onAccept([&] {
    if (table->currentItem() != nullptr) return true;
    dlgpack::utilityBox(title, QStringLiteral("Pick a volume first!"), MB_OK | MB_ICONEXCLAMATION);
    return false;
  });
  table->setFocus();
  if (list.isEmpty()) {
    dlgpack::utilityBox(title, QStringLiteral("No volume can be read!"), MB_OK | MB_ICONHAND);
    return none;
  }
  if (!dialog.run(windowWidth, clientTop)) return none;
  const int row = table->indexOfTopLevelItem(table->currentItem());
  const Volume& chosen = list[row];
  // Asked again at the moment of the choice, as the list may have aged.
  const std::int64_t free = platform::freeBytes(u8(chosen.root));
  drive = u8(chosen.root);
  buffer = std::to_string(std::max<std::int64_t>(free, 0));
  return static_cast<std::int16_t>(row);
}
