// The volumes Free Space and the file selector offer: one rule for both, a
// mount point of any bytes, and a mount whose server never answers, which
// neither dialog may wait on.
#include "platform/volumes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <string>

#include "dlgpack/dlgpack.h"
#include "platform/system.h"
#include "utility_steps.h"

namespace {

using namespace utility_steps;

// The rows of the free-space table: each row's texts joined by tabs.
QStringList rows(QWidget* w) {
  QStringList out;
  auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
  for (int i = 0; table && i < table->topLevelItemCount(); ++i) {
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c) texts << table->topLevelItem(i)->text(c);
    out << texts.join(u'\t');
  }
  return out;
}

QString current(QWidget* w) {
  auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
  return table && table->currentItem() ? table->currentItem()->text(0) : QString();
}

TEST_F(UtilitiesTest, FreeFindsTheVolumeOfAStartFolderNamedInOtherBytes) {
  const std::string point = folder.at("vol\xe9");
  ASSERT_EQ(::mkdir(point.c_str(), 0755), 0);
  if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  ::mkdir((point + "/sub").c_str(), 0755);
  platform::seams().freeDiskBytes = 4096;
  const QString shown = QString::fromStdString(folder.path() + "/vol\u00e9  [Windows-1252]");
  std::string buffer = "Disk Free Space", drive = point + "/sub/";
  QString preselected;
  QStringList listedRows;
  std::int16_t r = -1;
  run({in(names::FREE,
          [&](QWidget* w) {
            preselected = current(w);
            listedRows = rows(w);
            clickNamed(w, names::OK_BUTTON);
          })},
      [&] { r = FREE(buffer, 1024, 60, drive, -1); });
  ::umount2(point.c_str(), MNT_DETACH);
  EXPECT_EQ(preselected, shown);
  EXPECT_GE(r, 0);
  EXPECT_EQ(drive, point);
  EXPECT_EQ(buffer, "4096");
  EXPECT_TRUE(listedRows.contains(shown + "\ttmpfs\t4K\t64K"))
      << listedRows.join('\n').toStdString();
}

// A FUSE volume whose server never answers: mounted on a descriptor of
// /dev/fuse that is never read, so every question to it waits until the
// descriptor closes. Only ever made in a mount namespace of the test's own,
// where no other program can meet it.
class SilentVolume : public UtilitiesTest {
 protected:
  void SetUp() override {
    UtilitiesTest::SetUp();
    // One volume never answers: the bound is what lets the dialogs come up,
    // long enough for the others to answer on a loaded machine.
    platform::seams().volumeAnswerMs = 5000;
    const char* outer = ::getenv("LINKDEX_OUTER_MOUNTS");
    struct stat self {};
    if (outer == nullptr || ::stat("/proc/self/ns/mnt", &self) != 0 ||
        std::to_string(self.st_ino) == outer) {
      GTEST_SKIP() << "only in a mount namespace of its own (the gui.silent_volume test)";
    }
    silent = folder.makeFolder("mnt") + "/silent";
    ASSERT_EQ(::mkdir(silent.c_str(), 0755), 0);
    server = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (server < 0) GTEST_SKIP() << "no /dev/fuse here";
    const std::string options = "fd=" + std::to_string(server) +
                                ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                ",group_id=" + std::to_string(::getgid());
    if (::mount("silent", silent.c_str(), "fuse.silent", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
      GTEST_SKIP() << "cannot mount a FUSE volume here";
    }
    mounted = true;
  }
  void TearDown() override {
    // Closing the server's end ends every question still waiting on it.
    if (server >= 0) ::close(server);
    if (mounted) ::umount2(silent.c_str(), MNT_DETACH);
    UtilitiesTest::TearDown();
  }

  std::string silent;
  int server = -1;
  bool mounted = false;
};

TEST_F(SilentVolume, FreeSpaceComesUpAndShowsItAsNotAnswering) {
  bool listed = false;
  for (const Mount& m : platform::userVolumes()) listed = listed || m.root == silent;
  ASSERT_TRUE(listed) << "the rule left out " << silent;

  QStringList first;
  QString preselected;
  // The volume picked last time, silent since: found without asking it.
  std::string buffer = "Disk Free Space", drive = silent + "/inside";
  std::int16_t r = 0;
  // Run while the volumes are asked, before the dialog is made: the
  // program goes on answering events meanwhile.
  bool answeredMeanwhile = false;
  QTimer::singleShot(0, [&] {
    answeredMeanwhile = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == names::FREE) answeredMeanwhile = false;
    }
  });
  run({in(names::FREE,
          [&](QWidget* w) {
            first = rows(w);
            preselected = current(w);
            auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
            const auto found = table->findItems(QString::fromStdString(silent), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            table->setCurrentItem(found.front());
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes),
       in(names::FREE, [](QWidget* w) { clickNamed(w, names::CANCEL_BUTTON); })},
      [&] { r = FREE(buffer, 1024, 60, drive, -1); });
  EXPECT_EQ(r, -1);
  EXPECT_TRUE(answeredMeanwhile);
  EXPECT_EQ(preselected, QString::fromStdString(silent));
  EXPECT_TRUE(first.contains(QString::fromStdString(silent) +
                             "\tfuse.silent\tnot answering\tnot answering"))
      << first.join('\n').toStdString();
  EXPECT_EQ(boxes, std::vector<std::string>{silent + " does not answer!"});
  // The other volumes answered meanwhile.
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const QString& row) {
    return row.startsWith("/\t") && !row.contains("not answering");
  })) << first.join('\n').toStdString();
}

TEST_F(SilentVolume, TheFileSelectorComesUpWithoutIt) {
  QList<QUrl> places;
  std::string name = "web.idx", at = here;
  run({[&](QWidget* w) {
        if (w->objectName() != names::FILESELECT) return false;
        places = static_cast<QFileDialog*>(w)->sidebarUrls();
        w->close();
        return true;
      }},
      [&] { FILESELECT(at, name, "Write", "*.idx", 1024, 60, FILESELECT_SAVE); });
  EXPECT_TRUE(places.contains(QUrl::fromLocalFile("/")));
  EXPECT_FALSE(places.contains(QUrl::fromLocalFile(QString::fromStdString(silent))));
}

// Started in the silent volume, with the home folder there too: the
// selector comes up in the current folder, says why, and offers neither.
TEST_F(SilentVolume, AStartOrHomeFolderThatDoesNotAnswerIsPassedOver) {
  QList<QUrl> places;
  QString shown, note;
  std::string name = "web.idx", at = here;
  // Once with a home that answers, so that the fonts and settings every
  // dialog needs are found there first, as in a running program.
  run({[&](QWidget* w) {
        if (w->objectName() != names::FILESELECT) return false;
        w->close();
        return true;
      }},
      [&] { FILESELECT(at, name, "Write", "*.idx", 1024, 60, FILESELECT_SAVE); });
  ::setenv("HOME", silent.c_str(), 1);
  name = "web.idx";
  at = silent + "/";
  run({[&](QWidget* w) {
        if (w->objectName() != names::FILESELECT) return false;
        auto* dialog = static_cast<QFileDialog*>(w);
        places = dialog->sidebarUrls();
        shown = dialog->directory().absolutePath();
        if (auto* line = w->findChild<QLabel*>("fileselectNote")) note = line->text();
        w->close();
        return true;
      }},
      [&] { FILESELECT(at, name, "Write", "*.idx", 1024, 60, FILESELECT_SAVE); });
  EXPECT_EQ(shown, QString::fromStdString(platform::currentDirectory()));
  EXPECT_EQ(note.toStdString(), silent + " does not answer; this is the folder shown instead.");
  EXPECT_TRUE(places.contains(QUrl::fromLocalFile("/")));
  for (const QUrl& place : places) {
    EXPECT_FALSE(place.toLocalFile().startsWith(QString::fromStdString(silent)))
        << place.toString().toStdString();
  }
  EXPECT_TRUE(name.empty());
}

// Its volume is named from the mount table, never asked.
TEST_F(SilentVolume, ItsVolumeIsNamedWithoutAskingIt) {
  for (const std::string& path : {silent, silent + "/", silent + "/inside/deeper"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platform::volumeOf(path), silent);
  }
  EXPECT_EQ(platform::volumeOf(folder.path()), platform::volumeOf("/"));
}

}  // namespace
