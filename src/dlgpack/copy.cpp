// COPY: the picked files of the working folder copied or moved to a folder
// the user names, with a question before anything there is replaced.
#include <sys/stat.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/file_io.h"
#include "core/folder_ops.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/utility_parts.h"
#include "platform/names.h"

namespace {

using dlgpack::qs;
using dlgpack::shownNative;

const QString TITLE = QStringLiteral("Copy/Move File(s)");

// Compares device and inode of the two open folders, so another spelling of the path or a symbolic
// link to the same place still counts as the same folder. A failed fstat gives false.
bool sameFolder(int a, int b) {
  struct stat one {
  }, two{};
  return ::fstat(a, &one) == 0 && ::fstat(b, &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

// Copies or moves each name, asking before one is replaced; the summary
// and every failure go to one box at the end.
void copyAll(int from, const QString& targetName, int to, const std::vector<std::string>& names,
             bool move) {
  // A file the user declines to replace goes into neither list: of five picked, with one No and
  // one failure, the summary counts three and names one as not done.
  QStringList done, failed;
  for (const std::string& bare : names) {
    const QString name = shownNative(bare);
    bool replace = false;
    const EntryType there = entryType(to, bare);
    if (there == EntryType::Folder || there == EntryType::Other) {
      failed << name + QStringLiteral(": a folder or device of that name is in the target");
      continue;
    }
    if (there != EntryType::Missing) {
      const int answer = dlgpack::utilityBox(TITLE,
                                             name + QStringLiteral(" already exists in ") +
                                                 targetName + QStringLiteral("\nReplace it?"),
                                             MB_YESNOCANCEL | MB_ICONQUESTION);
      // Cancel ends the loop but not the function: files already handled stay in the target and
      // the summary still reports them.
      if (answer == IDCANCEL) break;
      if (answer != IDYES) continue;
      replace = true;
    }
    // replace is true only after a Yes for this very name, so an entry that turns up after the
    // check above has no consent to be overwritten.
    const Status result =
        move ? moveFileInto(from, bare, to, replace) : copyFileInto(from, bare, to, replace);
    if (result) {
      done << name;
    } else {
      failed << name + QStringLiteral(": ") + qs(folderOpReason(result.error()));
    }
  }
  // The folder name goes in last because each arg() fills the lowest marker left in the text; a
  // name holding "%2" put in earlier would be filled itself.
  QString text = QStringLiteral("%1 file(s) %2 to %3")
                     .arg(done.size())
                     .arg(move ? QStringLiteral("moved") : QStringLiteral("copied"))
                     .arg(targetName);
  if (!failed.isEmpty()) text += QStringLiteral("\n\nNot done:\n") + dlgpack::namesText(failed);
  dlgpack::utilityBox(TITLE, text,
                      failed.isEmpty() ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONEXCLAMATION);
}

// The bytes of the folder the field names.
std::string targetBytes(const QString& text, const std::string& browsed) {
  // The shown text may not turn back into the same bytes, so while the field still shows the
  // browsed folder its stored bytes are used instead of a conversion.
  return text == dlgpack::editableNative(browsed) ? browsed : dlgpack::toNative(text);
}

}  // namespace

void COPY(std::string_view folder, std::int32_t windowWidth, std::int32_t clientTop) {
  const std::string from = dlgpack::givenFolder(folder);
  dlgpack::UtilityDialog dialog(platform::names::COPY, TITLE, shownNative(from));
  auto* files = dlgpack::plainFileList(from, true);
  // The target's bytes as Browse handed them back, while the field still
  // shows them; what the user types is taken as typed.
  std::string browsed = from;
  // The field starts as the working folder itself, so accepting it untouched ends in the
  // same-folder message below.
  auto* target = new QLineEdit(dlgpack::editableNative(from));
  target->setObjectName(platform::names::UTILITY_TARGET);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."));
  auto* move = new QCheckBox(QStringLiteral("&Move (the files leave this folder)"));
  move->setObjectName(platform::names::UTILITY_MOVE);
  auto* targetRow = new QHBoxLayout;
  auto* targetLabel = new QLabel(QStringLiteral("&To folder:"));
  targetLabel->setBuddy(target);
  targetRow->addWidget(targetLabel);
  targetRow->addWidget(target, 1);
  targetRow->addWidget(browse);
  auto* filesLabel = new QLabel(QStringLiteral("&Files (pick one or several):"));
  filesLabel->setBuddy(files);
  dialog.body()->addWidget(filesLabel);
  dialog.body()->addWidget(files);
  dialog.body()->addLayout(targetRow);
  dialog.body()->addWidget(move);
  // Both lambdas hold references to locals of this function, so they may run only while dialog.run
  // below has not returned.
  QObject::connect(browse, &QPushButton::clicked, [&] {
    std::string picked = targetBytes(target->text(), browsed);
    // A cancelled DIR leaves picked as it was. The 0 gives no width to centre on, and the browser
    // opens 20 pixels below this dialog's top.
    DIR(picked, 0, dialog.y(), -1);
    // Must change together with the field's text, or targetBytes would no longer recognise the
    // browsed folder.
    browsed = picked;
    target->setText(dlgpack::editableNative(picked));
  });

  dialog.onAccept([&] {
    const std::vector<std::string> names = dlgpack::pickedNames(files);
    if (names.empty()) {
      dlgpack::utilityBox(TITLE, QStringLiteral("Pick the file(s) to copy first!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    const std::string wanted = targetBytes(target->text().trimmed(), browsed);
    const QString targetName = shownNative(dlgpack::givenFolder(wanted));
    // The same descriptors serve the sameFolder check and copyAll, so a path renamed in between
    // cannot make them see different folders.
    FileDescriptor source(openFolder(from));
    FileDescriptor into(openFolder(wanted));
    if (source.get() < 0 || into.get() < 0 || wanted.empty()) {
      dlgpack::utilityBox(
          TITLE, QStringLiteral("Cannot open the folder ") + target->text() + QStringLiteral("!"),
          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    // Without this check each picked file would be found in the target, and the user asked to
    // replace it with itself.
    if (sameFolder(source.get(), into.get())) {
      dlgpack::utilityBox(TITLE, QStringLiteral("The files are in that folder already!"),
                          MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
    copyAll(source.get(), targetName, into.get(), names, move->isChecked());
    return true;
  });
  files->setFocus();
  dialog.run(windowWidth, clientTop);
}
