// The library's six disk utilities on real widgets: what each does with
// the user's picks, the questions it asks, the errors it reports, and the
// links it does not follow.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dlgpack/dlgpack.h"
#include "dlgpack_helpers.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "utility_steps.h"

namespace {

using namespace utility_steps;

TEST_F(UtilitiesTest, FreeListsRealVolumesPreselectsTheFoldersAndHandsBackItsFreeBytes) {
  platform::seams().freeDiskBytes = 3000000;
  std::string buffer = "Disk Free Space", drive = here;
  QStringList roots;
  QString preselected;
  std::int16_t r = 0;
  run({in(names::FREE,
          [&](QWidget* w) {
            auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
            ASSERT_NE(table, nullptr);
            for (int i = 0; i < table->topLevelItemCount(); ++i)
              roots << table->topLevelItem(i)->text(0);
            if (table->currentItem()) preselected = table->currentItem()->text(0);
            EXPECT_EQ(w->windowTitle(), "Disk Free Space");
            clickNamed(w, names::OK_BUTTON);
          })},
      [&] { r = FREE(buffer, 1024, 60, drive, -1); });
  const QString volume = QString::fromStdString(platform::volumeOf(here));
  EXPECT_EQ(preselected, volume);
  EXPECT_TRUE(roots.contains(volume));
  for (const QString& root : roots) {
    EXPECT_FALSE(root.startsWith("/proc") || root.startsWith("/sys") || root.startsWith("/dev"))
        << root.toStdString();
  }
  EXPECT_EQ(r, roots.indexOf(volume));
  EXPECT_EQ(drive, volume.toStdString());
  EXPECT_EQ(buffer, "3000000");

  // Cancelled: none, and both texts as they were.
  buffer = "Disk Free Space";
  run({in(names::FREE, [](QWidget* w) { clickNamed(w, names::CANCEL_BUTTON); })},
      [&] { r = FREE(buffer, 1024, 60, drive, -1); });
  EXPECT_EQ(r, -1);
  EXPECT_EQ(buffer, "Disk Free Space");
  EXPECT_EQ(drive, volume.toStdString());
}

TEST_F(UtilitiesTest, CopyAsksBeforeReplacingAndCopiesOnlyThePickedFiles) {
  folder.write("a.txt", "new a");
  folder.write("b.txt", "b");
  folder.write("c.txt", "not picked");
  const std::string target = folder.makeFolder("target") + "/";
  folder.write("target/a.txt", "old a");
  auto copyAB = [&](std::vector<const char*> answers) {
    std::vector<ModalScript::Step> steps{in(names::COPY, [&](QWidget* w) {
      pickFiles(w, {"a.txt", "b.txt"});
      setField(w, names::UTILITY_TARGET, target);
      clickNamed(w, names::OK_BUTTON);
    })};
    for (const char* answer : answers) steps.push_back(box(answer, boxes));
    run(std::move(steps), [&] { COPY(here, 1024, 60); });
  };
  copyAB({"IDNO", "IDOK"});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "a.txt already exists in " + target + "\nReplace it?");
  EXPECT_EQ(boxes[1], "1 file(s) copied to " + target);
  EXPECT_EQ(contents(target + "a.txt"), "old a");
  EXPECT_EQ(contents(target + "b.txt"), "b");
  EXPECT_FALSE(std::filesystem::exists(target + "c.txt"));

  boxes.clear();
  copyAB({"IDYES", "IDYES", "IDOK"});  // b.txt is there now too
  EXPECT_EQ(boxes.back(), "2 file(s) copied to " + target);
  EXPECT_EQ(contents(target + "a.txt"), "new a");
  EXPECT_EQ(contents(here + "a.txt"), "new a");
}

TEST_F(UtilitiesTest, CopyWithMoveRenamesWithinTheVolume) {
  folder.write("a.txt", "moved");
  struct stat before {};
  ::stat((here + "a.txt").c_str(), &before);
  const std::string target = folder.makeFolder("target") + "/";
  run({in(names::COPY,
          [&](QWidget* w) {
            pickFiles(w, {"a.txt"});
            setField(w, names::UTILITY_TARGET, target);
            w->findChild<QCheckBox*>(names::UTILITY_MOVE)->setChecked(true);
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes)},
      [&] { COPY(here, 1024, 60); });
  EXPECT_EQ(boxes, std::vector<std::string>{"1 file(s) moved to " + target});
  struct stat after {};
  ASSERT_EQ(::stat((target + "a.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_FALSE(std::filesystem::exists(here + "a.txt"));
}

TEST_F(UtilitiesTest, KillNamesWhatGoesAndMovesItToTheTrash) {
  folder.write("a.txt", "a");
  folder.write("b.txt", "not picked");
  folder.write("outside.txt", "outside");
  std::filesystem::create_symlink(here + "outside.txt", here + "link.txt");
  QStringList shown;
  run({in(names::KILL,
          [&](QWidget* w) {
            shown = listed(w);
            pickFiles(w, {"a.txt"});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDYES", boxes), box("IDOK", boxes)},
      [&] { KILL(here, 1024, 60); });
  EXPECT_EQ(shown, QStringList({"a.txt", "b.txt", "outside.txt"}));  // no link offered
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Kill 1 file(s) in " + here + "?\n\na.txt");
  EXPECT_EQ(boxes[1], "Moved to the trash:\na.txt");
  EXPECT_FALSE(std::filesystem::exists(here + "a.txt"));
  EXPECT_EQ(contents(dataHome.path() + "/Trash/files/a.txt"), "a");
  EXPECT_TRUE(std::filesystem::exists(dataHome.path() + "/Trash/info/a.txt.trashinfo"));
  EXPECT_EQ(contents(here + "b.txt"), "not picked");
  EXPECT_EQ(contents(here + "outside.txt"), "outside");

  // No at the question: nothing goes.
  boxes.clear();
  run({in(names::KILL,
          [&](QWidget* w) {
            pickFiles(w, {"b.txt"});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDNO", boxes)},
      [&] { KILL(here, 1024, 60); });
  EXPECT_EQ(contents(here + "b.txt"), "not picked");

  // A working folder named through a link still sends its files to the
  // trash, not to a deletion.
  boxes.clear();
  std::filesystem::create_directory_symlink(folder.path(), dataHome.path() + "/via");
  run({in(names::KILL,
          [&](QWidget* w) {
            pickFiles(w, {"b.txt"});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDYES", boxes), box("IDOK", boxes)},
      [&] { KILL(dataHome.path() + "/via/", 1024, 60); });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Moved to the trash:\nb.txt");
  EXPECT_EQ(contents(dataHome.path() + "/Trash/files/b.txt"), "not picked");
}

TEST_F(UtilitiesTest, KillInAReadOnlyFolderReportsTheErrorAndKeepsTheFile) {
  const std::string mountPoint = folder.makeFolder("volume");
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  folder.write("volume/a.txt", "a");
  ASSERT_EQ(::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
  run({in(names::KILL,
          [&](QWidget* w) {
            pickFiles(w, {"a.txt"});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDYES", boxes), box("IDOK", boxes)},
      [&] { KILL(mountPoint, 1024, 60); });
  const bool kept = contents(mountPoint + "/a.txt") == "a";
  ::umount(mountPoint.c_str());
  EXPECT_TRUE(kept);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Not killed:\na.txt: Read-only file system");
}

TEST_F(UtilitiesTest, RenameRefusesATakenNameAndStaysUpForAnother) {
  folder.write("a.txt", "a");
  folder.write("b.txt", "b");
  run({in(names::RENAME,
          [&](QWidget* w) {
            pickFiles(w, {"a.txt"});
            EXPECT_EQ(w->findChild<QLineEdit*>(names::UTILITY_NAME)->text(), "a.txt");
            setField(w, names::UTILITY_NAME, "b.txt");
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes),
       in(names::RENAME,
          [&](QWidget* w) {
            setField(w, names::UTILITY_NAME, "c.txt");
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes)},
      [&] { RENAME(here, 1024, 60); });
  EXPECT_EQ(boxes, (std::vector<std::string>{"b.txt already exists: nothing renamed!",
                                             "a.txt renamed to c.txt"}));
  EXPECT_EQ(contents(here + "b.txt"), "b");
  EXPECT_EQ(contents(here + "c.txt"), "a");
  EXPECT_FALSE(std::filesystem::exists(here + "a.txt"));
}

TEST_F(UtilitiesTest, MakeCreatesAFolderAndRefusesATakenOrBadName) {
  run({in(names::MAKE,
          [&](QWidget* w) {
            setField(w, names::UTILITY_NAME, "../escape");
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes),
       in(names::MAKE,
          [&](QWidget* w) {
            setField(w, names::UTILITY_NAME, "new");
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes)},
      [&] { MAKE(here, 1024, 60); });
  EXPECT_TRUE(std::filesystem::is_directory(here + "new"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/../escape"));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Folder new created in " + here);

  boxes.clear();
  run({in(names::MAKE,
          [&](QWidget* w) {
            setField(w, names::UTILITY_NAME, "new");
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes),
       in(names::MAKE, [](QWidget* w) { clickNamed(w, names::CANCEL_BUTTON); })},
      [&] { MAKE(here, 1024, 60); });
  EXPECT_EQ(boxes, std::vector<std::string>{"new already exists!"});
}

TEST_F(UtilitiesTest, DirHandsBackThePickedFoldersRealPathOrLeavesItOnCancelAndChangesNothing) {
  const std::string sub = folder.makeFolder("sub");
  std::filesystem::create_directory_symlink(sub, here + "link");
  auto typeInto = [](const std::string& text) {
    return in(names::DIR, [text](QWidget* w) {
      auto* field = w->findChild<QLineEdit*>(names::FILESELECT_NAME_FIELD);
      ASSERT_NE(field, nullptr);
      field->setText(QString::fromStdString(text));
      QTest::keyClick(field, Qt::Key_Return);
    });
  };
  // A browser only: no deleting, renaming or new folders from its menu.
  auto readOnly = [](QWidget* w) {
    auto* model = w->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isReadOnly());
    auto* newFolder = w->findChild<QAbstractButton*>("newFolderButton");
    EXPECT_TRUE(newFolder == nullptr || !newFolder->isEnabled());
  };
  std::string buffer = here;
  run({in(names::DIR,
          [&](QWidget* w) {
            readOnly(w);
            QTest::keyClick(w, Qt::Key_Escape);
          })},
      [&] { DIR(buffer, 1024, 60, -1); });
  run({typeInto(here + "link")}, [&] { DIR(buffer, 1024, 60, -1); });
  EXPECT_EQ(buffer, sub + "/");

  run({in(names::DIR, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); })},
      [&] { DIR(buffer, 1024, 60, -1); });
  EXPECT_EQ(buffer, sub + "/");
}

// A folder named in Windows-1252 bytes: Directory [Change] reaches it
// from its parent by the name it shows there, starts in it and hands it
// back under its own bytes, and Copy's Browse puts files into it.
TEST_F(UtilitiesTest, DirAndCopysBrowseReachAFolderNamedInOtherBytes) {
  const std::string odd = here + "caf\xe9";
  ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
  folder.write("a.txt", "a");
  auto pick = [](const QString& typed) {
    return in(names::DIR, [typed](QWidget* w) {
      auto* field = w->findChild<QLineEdit*>(names::FILESELECT_NAME_FIELD);
      ASSERT_NE(field, nullptr);
      field->setText(typed);
      static_cast<QDialog*>(w)->accept();
    });
  };
  std::string buffer = here;
  run({pick(QFile::decodeName("caf\xe9"))}, [&] { DIR(buffer, 1024, 60, -1); });
  EXPECT_EQ(buffer, odd + "/");

  QString note;
  run({in(names::DIR,
          [&](QWidget* w) {
            if (auto* line = w->findChild<QLabel*>("dirNote")) note = line->text();
            static_cast<QDialog*>(w)->accept();
          })},
      [&] { DIR(buffer, 1024, 60, -1); });
  EXPECT_EQ(buffer, odd + "/");
  EXPECT_TRUE(note.endsWith(QString::fromUtf8("Its bytes read as Windows-1252: ") +
                            QString::fromStdString(here) + QString::fromUtf8("caf\u00e9/")))
      << note.toStdString();

  QString target;
  run({in(names::COPY,
          [&](QWidget* w) {
            pickFiles(w, {"a.txt"});
            // Browse opens the browser over the Copy dialog, answered by
            // the next step, once this one is done.
            for (auto* button : w->findChildren<QPushButton*>()) {
              if (button->text() == "&Browse...") {
                QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
              }
            }
          }),
       pick(QFile::decodeName("caf\xe9")),
       in(names::COPY,
          [&](QWidget* w) {
            target = w->findChild<QLineEdit*>(names::UTILITY_TARGET)->text();
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes)},
      [&] { COPY(here, 1024, 60); });
  EXPECT_EQ(target, QString::fromStdString(here) + QString::fromUtf8("caf\u00e9/"));
  EXPECT_EQ(contents(odd + "/a.txt"), "a");
  EXPECT_EQ(contents(here + "a.txt"), "a");
}

}  // namespace
