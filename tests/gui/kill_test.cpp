// Kill and the trash, and the utilities on names in other bytes: a file
// goes to the user's own trash or, where none can be used, is deleted for
// good only after a question that says so; the working folder loses the
// killed file and gains nothing.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <set>

#include "dlgpack/dlgpack.h"
#include "utility_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace utility_steps;

constexpr uid_t NOBODY = 65534;

std::set<std::string> tree(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(e.path(), folder).string());
  }
  return names;
}

class KillTest : public UtilitiesTest {
 protected:
  void TearDown() override {
    if (!volume.empty()) ::umount2(volume.c_str(), MNT_DETACH);
    UtilitiesTest::TearDown();
  }
  // A small tmpfs at volume with a working folder work in it, holding a.txt
  // and b.txt; false where no tmpfs can be mounted.
  bool onAVolume() {
    volume = folder.makeFolder("volume");
    if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
      volume.clear();
      return false;
    }
    work = volume + "/work/";
    fs::create_directory(work);
    std::ofstream(work + "a.txt") << "a";
    std::ofstream(work + "b.txt") << "b";
    return true;
  }
  void kill(const std::string& in, const char* answer) {
    run({utility_steps::in(names::KILL,
                           [&](QWidget* w) {
                             pickFiles(w, {"a.txt"});
                             clickNamed(w, names::OK_BUTTON);
                           }),
         box(answer, boxes), box("IDOK", boxes)},
        [&] { KILL(in, 1024, 60); });
  }

  std::string volume, work;
};

TEST_F(KillTest, AHomeWithoutLocalShareGetsItsOwnTrashAndTheWorkingFolderOnlyLosesTheFile) {
  const std::string home = folder.makeFolder("home");
  const std::string work = folder.makeFolder("work") + "/";
  folder.write("work/a.txt", "a");
  folder.makeFolder("work/files");
  folder.write("work/files/notes.txt", "the user's own");
  const std::set<std::string> before = tree(work);
  ::setenv("HOME", home.c_str(), 1);
  for (const char* data : {"", "missing"}) {
    SCOPED_TRACE(data);
    boxes.clear();
    folder.write("work/a.txt", "a");
    const std::string trash =
        *data ? folder.at("data/missing/Trash") : home + "/.local/share/Trash";
    if (*data) {
      ::setenv("XDG_DATA_HOME", folder.at("data/missing").c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    kill(work, "IDYES");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Kill 1 file(s) in " + work + "?\n\na.txt");
    EXPECT_EQ(boxes[1], "Moved to the trash:\na.txt");
    EXPECT_EQ(contents(trash + "/files/a.txt"), "a");
    EXPECT_TRUE(fs::exists(trash + "/info/a.txt.trashinfo"));
    std::set<std::string> left = before;
    left.erase("a.txt");
    EXPECT_EQ(tree(work), left);
  }
  EXPECT_EQ(contents(work + "files/notes.txt"), "the user's own");
}

TEST_F(KillTest, AnotherVolumeGetsATrashOfTheUsersOwnAtItsTop) {
  if (!onAVolume()) GTEST_SKIP() << "cannot mount a tmpfs here";
  kill(work, "IDYES");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Moved to the trash:\na.txt");
  const std::string trash = volume + "/.Trash-" + std::to_string(::getuid());
  EXPECT_EQ(contents(trash + "/files/a.txt"), "a");
  EXPECT_EQ(tree(work), std::set<std::string>{"b.txt"});
}

// Another user's open .Trash-0 on the volume, the home trash elsewhere: no
// trash can be used, the question says the file goes for good, and only a
// yes deletes it.
TEST_F(KillTest, WhereNoTrashCanBeUsedTheQuestionSaysSoAndOnlyAYesDeletes) {
  if (::getuid() != 0) GTEST_SKIP() << "another user's trash is made as root";
  if (!onAVolume()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string theirs = volume + "/.Trash-0";
  fs::create_directory(theirs);
  ::chmod(theirs.c_str(), 0777);
  ASSERT_EQ(::chown(theirs.c_str(), NOBODY, NOBODY), 0);

  run({in(names::KILL,
          [&](QWidget* w) {
            pickFiles(w, {"a.txt"});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDNO", boxes)},
      [&] { KILL(work, 1024, 60); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Kill 1 file(s) in " + work +
                          "?\n\na.txt\n\nNo trash can be used on the volume " + volume + ": " +
                          theirs + " is not yours.\nSo these are deleted for good:\na.txt");
  EXPECT_EQ(tree(work), (std::set<std::string>{"a.txt", "b.txt"}));

  boxes.clear();
  kill(work, "IDYES");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Deleted for good:\na.txt");
  EXPECT_EQ(tree(work), std::set<std::string>{"b.txt"});
  EXPECT_TRUE(fs::is_empty(theirs));
}

// The working folder is the volume's top, the home trash elsewhere: a
// trash made there would be a new entry in the user's folder, so the
// question says the file goes for good, and only a yes deletes it.
TEST_F(KillTest, AtAVolumesTopTheQuestionSaysNoTrashAndNothingIsMadeThere) {
  if (!onAVolume()) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::ofstream(volume + "/a.txt") << "a";
  const std::set<std::string> before = tree(volume);
  const std::string top = volume + "/";
  run({in(names::KILL,
          [&](QWidget* w) {
            pickFiles(w, {"a.txt"});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDNO", boxes)},
      [&] { KILL(top, 1024, 60); });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Kill 1 file(s) in " + top +
                          "?\n\na.txt\n\nNo trash can be used on the volume " + volume +
                          ": its trash would have to be made in the file's own folder.\nSo these "
                          "are deleted for good:\na.txt");
  EXPECT_EQ(tree(volume), before);

  boxes.clear();
  kill(top, "IDYES");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], "Deleted for good:\na.txt");
  std::set<std::string> left = before;
  left.erase("a.txt");
  EXPECT_EQ(tree(volume), left);
}

// A name in Windows-1252 bytes: listed as the file selector shows such a
// name, copied, renamed and killed under its own bytes.
TEST_F(KillTest, AFileNamedInOtherBytesIsCopiedRenamedAndKilled) {
  const std::string odd = "caf\xe9 \x80.txt";
  const QString shown = QString::fromUtf8("caf\u00e9 \u20ac.txt  [Windows-1252]");
  folder.write(odd, "odd");
  const std::string target = folder.makeFolder("target") + "/";

  QStringList offered;
  run({in(names::COPY,
          [&](QWidget* w) {
            offered = listed(w);
            pickFiles(w, {shown});
            setField(w, names::UTILITY_TARGET, target);
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes)},
      [&] { COPY(here, 1024, 60); });
  EXPECT_EQ(offered, QStringList{shown});
  EXPECT_EQ(contents(target + odd), "odd");

  QString prefilled;
  run({in(names::RENAME,
          [&](QWidget* w) {
            pickFiles(w, {shown});
            prefilled = w->findChild<QLineEdit*>(names::UTILITY_NAME)->text();
            setField(w, names::UTILITY_NAME, "renamed.txt");
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDOK", boxes)},
      [&] { RENAME(target, 1024, 60); });
  EXPECT_EQ(prefilled, QString::fromUtf8("caf\u00e9 \u20ac.txt"));
  EXPECT_EQ(contents(target + "renamed.txt"), "odd");
  EXPECT_FALSE(fs::exists(target + odd));

  run({in(names::KILL,
          [&](QWidget* w) {
            pickFiles(w, {shown});
            clickNamed(w, names::OK_BUTTON);
          }),
       box("IDYES", boxes), box("IDOK", boxes)},
      [&] { KILL(here, 1024, 60); });
  EXPECT_FALSE(fs::exists(here + odd));
  EXPECT_EQ(contents(dataHome.path() + "/Trash/files/" + odd), "odd");
  const auto info = contents(dataHome.path() + "/Trash/info/" + odd + ".trashinfo");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("/caf%E9%20%80.txt\n"), std::string::npos) << *info;
  EXPECT_EQ(boxes.back(), "Moved to the trash:\n" + shown.toStdString());
}

}  // namespace
