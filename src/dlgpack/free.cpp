// FREE: the machine's volumes with their free space; the user picks one.
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "core/kilobytes.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/volumes.h"

namespace {

using dlgpack::qs;
using dlgpack::shownNative;

struct Volume {
  std::string root;  // the mount point's bytes
  QString type;
  platform::VolumeAnswer space;
};

// The user's volumes, each asked for its space within the bound: one that
// does not answer is listed as not answering, never waited on.
QList<Volume> volumes() {
  const std::vector<Mount> mounts = platform::userVolumes();
  std::vector<std::string> roots;
  for (const Mount& mount : mounts) roots.push_back(mount.root);
  const std::vector<platform::VolumeAnswer> answers = platform::askVolumes(roots);
  QList<Volume> found;
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    // One that answered but is no folder holds nothing to pick.
    if (answers[i].usable || !answers[i].answered) {
      found.append({mounts[i].root, qs(mounts[i].type), answers[i]});
    }
  }
  return found;
}

QString sizeText(const Volume& v, std::int64_t bytes) {
  if (!v.space.answered) return QStringLiteral("not answering");
  return bytes < 0 ? QStringLiteral("?") : qs(formatKilobytes(bytes));
}

bool within(const std::string& path, const std::string& root) {
  return path == root || root == "/" || path.rfind(root + "/", 0) == 0;
}

// The deepest row whose mount point holds path.
int deepestHolding(const QList<Volume>& list, const std::string& path) {
  int best = -1;
  for (int i = 0; i < list.size(); ++i) {
    const std::string& root = list[i].root;
    if (within(path, root) && (best < 0 || root.size() > list[best].root.size())) best = i;
  }
  return best;
}

// The row of the volume that holds path: its mount point, or the deepest
// mount point above it, compared as bytes. A path on a volume that does not
// answer is never asked where its volume is.
int rowHolding(const QList<Volume>& list, const std::string& path) {
  if (path.empty()) return deepestHolding(list, path);
  const int named = deepestHolding(list, path);
  if (named >= 0 && (list[named].root == path || !list[named].space.answered)) return named;
  const std::string volume = platform::volumeOf(path);
  return deepestHolding(list, volume.empty() ? path : volume);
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
    auto* row =
        new QTreeWidgetItem(table, {shownNative(v.root), v.type, sizeText(v, v.space.freeBytes),
                                    sizeText(v, v.space.totalBytes)});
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
  // Asked again at the moment of the choice, as the list may have aged.
  platform::VolumeAnswer chosen;
  dialog.onAccept([&] {
    if (table->currentItem() == nullptr) {
      dlgpack::utilityBox(title, QStringLiteral("Pick a volume first!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    const Volume& picked = list[table->indexOfTopLevelItem(table->currentItem())];
    chosen = platform::askVolumes({picked.root}).front();
    if (chosen.usable) return true;
    dlgpack::utilityBox(
        title,
        shownNative(picked.root) + (chosen.answered ? QStringLiteral(" cannot be read!")
                                                    : QStringLiteral(" does not answer!")),
        MB_OK | MB_ICONEXCLAMATION);
    return false;
  });
  table->setFocus();
  if (list.isEmpty()) {
    dlgpack::utilityBox(title, QStringLiteral("No volume can be read!"), MB_OK | MB_ICONHAND);
    return none;
  }
  if (!dialog.run(windowWidth, clientTop)) return none;
  const int row = table->indexOfTopLevelItem(table->currentItem());
  drive = list[row].root;
  buffer = std::to_string(std::max<std::int64_t>(chosen.freeBytes, 0));
  return static_cast<std::int16_t>(row);
}
