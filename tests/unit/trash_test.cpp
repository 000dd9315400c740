// The trash: the home trash made where it is missing, a volume's trash used
// only when it is the user's own, free names, info files, and nothing ever
// written beside the trashed file.
#include "core/trash.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "file_helpers.h"

namespace {

namespace fs = std::filesystem;
using unit::contents;
using unit::namesIn;
using unit::put;

// Stands for another user; chown takes the number itself, so no account with it has to exist.
constexpr uid_t NOBODY = 65534;

// Every place's entries, recursively, relative to it: what a folder holds.
std::set<std::string> tree(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    names.insert(fs::relative(e.path(), folder).string());
  }
  return names;
}

// Looks at a link itself, not its target, and keeps the sticky and set-id bits with the
// permissions. The structure starts zeroed, so a path that cannot be read gives 0 and fails a
// comparison with 0700.
unsigned modeOf(const fs::path& p) {
  struct stat info {};
  ::lstat(p.c_str(), &info);
  return info.st_mode & 07777;
}

// A home of the test's own (no .local in it) and a working folder beside
// it; the environment is put back afterwards.
class Trash : public unit::InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      // Only variables that were set are kept. TearDown unsets both before restoring these, so one
      // that was unset at the start ends unset again.
      if (const char* value = ::getenv(name)) kept_.emplace_back(name, value);
    }
    home_ = dir_ / "home";
    work_ = dir_ / "work";
    fs::create_directory(home_);
    fs::create_directory(work_);
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }
  void TearDown() override {
    // Still mounted when an assertion ended the test early or the test leaves the unmounting to
    // this. It has to go before the base class's TearDown, as a folder cannot be removed while
    // something is mounted on it.
    if (!volume_.empty()) ::umount2(volume_.c_str(), MNT_DETACH);
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    for (const auto& [name, value] : kept_) ::setenv(name.c_str(), value.c_str(), 1);
    InTemporaryFolder::TearDown();
  }
  // A small tmpfs of its own at dir_/volume, or false where none can be had.
  bool mountVolume() {
    volume_ = dir_ / "volume";
    // Does nothing when the folder is left from an earlier case, so a loop can mount on the same
    // path again and again.
    fs::create_directory(volume_);
    // Each mount is a new, empty file system with a device number of its own, so it counts as
    // another volume than the home and no case sees the last one's files.
    if (::mount("tmpfs", volume_.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0) {
      volume_.clear();
      return false;
    }
    return true;
  }

  std::vector<std::pair<std::string, std::string>> kept_;
  // The volume's path is non-empty only while a tmpfs is mounted on it; TearDown relies on that to
  // know whether to unmount.
  fs::path home_, work_, volume_;
};

// The path is given as it must stand in the file: escaped, and relative to the top folder for a
// volume's trash. A failed ASSERT here returns from this helper only, and the calling test goes
// on.
void expectInfo(const fs::path& info, const std::string& path) {
  const auto text = contents(info);
  ASSERT_TRUE(text) << info;
  // The whole text has to match, so an extra line or a missing last newline fails. The date is
  // checked for its form, not its value.
  const std::regex form(
      "\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(*text, parts, form)) << *text;
  EXPECT_EQ(parts[1], path);
}

TEST_F(Trash, AHomeWithoutLocalShareGetsItsTrashAndTheWorkingFolderOnlyLosesTheFile) {
  put(work_ / "a.txt", "a");
  // A folder that has the name of one of the trash's own, holding a file named like the trashed
  // one: a move that worked in the wrong place would disturb it.
  fs::create_directory(work_ / "files");
  put(work_ / "files" / "a.txt", "the user's own");
  const std::set<std::string> before = tree(work_);
  const fs::path trash = home_ / ".local/share/Trash";

  // Asked first, nothing is made.
  const Result<std::string> asked = trashFor((work_ / "a.txt").string());
  ASSERT_TRUE(asked) << asked.error().what;
  EXPECT_EQ(asked.value(), trash.string());
  EXPECT_FALSE(fs::exists(home_ / ".local"));

  const Result<std::string> went = moveToTrash((work_ / "a.txt").string());
  ASSERT_TRUE(went) << went.error().what;
  EXPECT_EQ(went.value(), (trash / "files/a.txt").string());
  EXPECT_EQ(contents(trash / "files/a.txt"), "a");
  expectInfo(trash / "info/a.txt.trashinfo", (work_ / "a.txt").string());
  for (const char* made : {"", "files", "info"}) EXPECT_EQ(modeOf(trash / made), 0700u) << made;
  // Before the move the tree is a.txt, files and files/a.txt; afterwards exactly files and
  // files/a.txt may remain.
  std::set<std::string> left = before;
  left.erase("a.txt");
  EXPECT_EQ(tree(work_), left);
  EXPECT_EQ(contents(work_ / "files" / "a.txt"), "the user's own");
}

TEST_F(Trash, XdgDataHomeIsUsedEvenWhenMissingAndIgnoredWhenRelative) {
  put(work_ / "a.txt", "a");
  ::setenv("XDG_DATA_HOME", (dir_ / "data/not-yet").c_str(), 1);
  const Result<std::string> went = moveToTrash((work_ / "a.txt").string());
  ASSERT_TRUE(went) << went.error().what;
  EXPECT_EQ(contents(dir_ / "data/not-yet/Trash/files/a.txt"), "a");
  // The home trash was not made as well, so the variable replaced it rather than being tried
  // second.
  EXPECT_FALSE(fs::exists(home_ / ".local"));

  put(work_ / "b.txt", "b");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  // A relative value counts as unset, so the file goes to the trash under HOME.
  ASSERT_TRUE(moveToTrash((work_ / "b.txt").string()));
  EXPECT_EQ(contents(home_ / ".local/share/Trash/files/b.txt"), "b");
  EXPECT_FALSE(fs::exists(work_ / "relative"));
}

TEST_F(Trash, ANameTakenInTheTrashGetsAFreeOneAndOddBytesAreEscaped) {
  const fs::path trash = home_ / ".local/share/Trash";
  const std::string odd = "caf\xe9 1%.txt";
  for (const char* bytes : {"first", "second", "third"}) {
    put(work_ / "a.txt", bytes);
    ASSERT_TRUE(moveToTrash((work_ / "a.txt").string()));
  }
  // A file left in files/ without its info file still counts as taken.
  put(work_ / "b", "b");
  // Possible only after the loop above, whose first move made the files folder.
  put(trash / "files/b", "stray");
  put(work_ / odd, "odd");
  const Result<std::string> b = moveToTrash((work_ / "b").string());
  const Result<std::string> oddGone = moveToTrash((work_ / odd).string());
  ASSERT_TRUE(b && oddGone);
  // Without an extension the number goes at the end; a.txt gets it before the extension, as
  // a.2.txt.
  EXPECT_EQ(b.value(), (trash / "files/b.2").string());
  EXPECT_EQ(contents(trash / "files/a.txt"), "first");
  EXPECT_EQ(contents(trash / "files/a.2.txt"), "second");
  EXPECT_EQ(contents(trash / "files/a.3.txt"), "third");
  EXPECT_EQ(contents(trash / "files/b"), "stray");
  // The info file takes the new name, but the path in it is still the original one.
  expectInfo(trash / "info/a.3.txt.trashinfo", (work_ / "a.txt").string());
  // Only the Path line is escaped, byte by byte: E9 becomes %E9, the space %20 and the percent
  // sign %25, while slashes stay. The info file's own name keeps the raw bytes.
  expectInfo(trash / "info" / (odd + ".trashinfo"), work_.string() + "/caf%E9%201%25.txt");
  EXPECT_EQ(namesIn(work_), std::set<std::string>{});

  // A name so long that its info file would not fit is cut in the trash.
  const std::string longName(250, 'x');
  put(work_ / longName, "long");
  const Result<std::string> cut = moveToTrash((work_ / longName).string());
  ASSERT_TRUE(cut) << cut.error().what;
  // A file name may have 255 bytes and .trashinfo takes 10 of them: 250 + 10 is too long, 245 + 10
  // just fits.
  EXPECT_EQ(fs::path(cut.value()).filename().string(), std::string(245, 'x'));
}

TEST_F(Trash, ALinkGoesItselfAndWhatItNamesStays) {
  put(dir_ / "target.txt", "target");
  fs::create_symlink(dir_ / "target.txt", work_ / "link");
  ASSERT_TRUE(moveToTrash((work_ / "link").string()));
  // Checked without following the link, so a copy of the target in its place would fail.
  EXPECT_TRUE(fs::is_symlink(home_ / ".local/share/Trash/files/link"));
  EXPECT_EQ(contents(dir_ / "target.txt"), "target");
}

TEST_F(Trash, AHomeTrashNotOursOrAMissingFileIsRefusedAndNothingMoves) {
  put(work_ / "a.txt", "a");
  const Result<std::string> missing = moveToTrash((work_ / "gone.txt").string());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::CannotOpen);
  // Joining an absolute path replaces the left side, so the slash asks about the root folder
  // itself, not about something in the working folder.
  for (const char* bad : {"", "/", "."}) {
    const Result<std::string> r = trashFor((work_ / bad).string());
    EXPECT_FALSE(r) << bad;
  }

  fs::create_directories(home_ / ".local/share/Trash");
  // Root can write here whoever owns the folder, so the refusal has to come from comparing the
  // owner, not from a write that fails.
  ASSERT_EQ(::chown((home_ / ".local/share/Trash").c_str(), NOBODY, NOBODY), 0);
  const Result<std::string> r = moveToTrash((work_ / "a.txt").string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::Refused);
  EXPECT_EQ(contents(work_ / "a.txt"), "a");
  EXPECT_TRUE(fs::is_empty(home_ / ".local/share/Trash"));
}

// Another volume: which trash its top folder offers, set up each way.
TEST_F(Trash, OnAnotherVolumeOnlyATrashOfTheUsersOwnIsUsed) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& top)> setUp;
    const char* trash;  // relative to the top; nullptr where refused
  };
  const std::vector<Case> cases{
      {"no trash yet: made", [](const fs::path&) {}, ".Trash-0"},
      {"another user's open .Trash-0",
       [](const fs::path& top) {
         // The mode lets everybody in, so being writable must not be enough.
         fs::create_directory(top / ".Trash-0");
         ::chmod((top / ".Trash-0").c_str(), 0777);
         ::chown((top / ".Trash-0").c_str(), NOBODY, NOBODY);
       },
       nullptr},
      {"another user's closed .Trash-0",
       [](const fs::path& top) {
         // The mode is the right one, which leaves the owner as the only ground for refusal.
         fs::create_directory(top / ".Trash-0");
         ::chmod((top / ".Trash-0").c_str(), 0700);
         ::chown((top / ".Trash-0").c_str(), NOBODY, NOBODY);
       },
       nullptr},
      {"our .Trash-0 open to others",
       [](const fs::path& top) {
         // The reverse: the owner is right and only the mode is wrong.
         fs::create_directory(top / ".Trash-0");
         ::chmod((top / ".Trash-0").c_str(), 0755);
       },
       nullptr},
      {"a link as .Trash-0",
       [](const fs::path& top) {
         // The target would pass as a trash by owner and mode, so only its being reached through a
         // link can rule it out.
         fs::create_directory(top / "elsewhere");
         ::chmod((top / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(top / "elsewhere", top / ".Trash-0");
       },
       nullptr},
      {"the administrator's sticky .Trash",
       [](const fs::path& top) {
         // The mode is set separately because the umask would cut it at creation. The user's own
         // folder inside is not there yet and has to be made by the move.
         fs::create_directory(top / ".Trash");
         ::chmod((top / ".Trash").c_str(), 01777);
       },
       ".Trash/0"},
      {"a .Trash that is not sticky is passed over",
       [](const fs::path& top) {
         // Unlike a bad .Trash-0, this does not end in a refusal: the search goes on and .Trash-0
         // is made.
         fs::create_directory(top / ".Trash");
         ::chmod((top / ".Trash").c_str(), 0777);
       },
       ".Trash-0"},
      {"a top folder not ours gets no trash made in it",
       [](const fs::path& top) { ::chown(top.c_str(), NOBODY, NOBODY); }, nullptr},
  };
  // The expected names end in the user id, so they hold only for user 0, who may also mount and
  // give folders away.
  if (::getuid() != 0) GTEST_SKIP() << "the cases are made as root";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!mountVolume()) GTEST_SKIP() << "cannot mount a tmpfs here";
    const fs::path work = volume_ / "work";
    fs::create_directory(work);
    put(work / "a.txt", "a");
    put(work / "b.txt", "b");
    c.setUp(volume_);
    // Taken after the set-up, so what the case planted counts as already there.
    const std::set<std::string> top = namesIn(volume_);

    const Result<std::string> asked = trashFor((work / "a.txt").string());
    const Result<std::string> went = moveToTrash((work / "a.txt").string());
    if (c.trash == nullptr) {
      ASSERT_FALSE(asked);
      ASSERT_FALSE(went);
      EXPECT_EQ(asked.error().kind, ErrorKind::Refused);
      EXPECT_EQ(went.error().kind, ErrorKind::Refused);
      EXPECT_EQ(contents(work / "a.txt"), "a");
      EXPECT_EQ(namesIn(volume_), top);
      // This follows a link, so in the link case it is the folder elsewhere that must have stayed
      // empty.
      if (fs::is_directory(volume_ / ".Trash-0")) {
        EXPECT_TRUE(fs::is_empty(volume_ / ".Trash-0"));
      }
    } else {
      ASSERT_TRUE(asked) << asked.error().what;
      ASSERT_TRUE(went) << went.error().what;
      EXPECT_EQ(asked.value(), (volume_ / c.trash).string());
      EXPECT_EQ(went.value(), (volume_ / c.trash / "files/a.txt").string());
      EXPECT_EQ(modeOf(volume_ / c.trash), 0700u);
      // Relative to the volume's top, so the entry stays right when the volume is mounted at
      // another place.
      expectInfo(volume_ / c.trash / "info/a.txt.trashinfo", "work/a.txt");
      EXPECT_FALSE(fs::exists(home_ / ".local"));
    }
    EXPECT_EQ(namesIn(work),
              (c.trash ? std::set<std::string>{"b.txt"} : std::set<std::string>{"a.txt", "b.txt"}));
    ::umount2(volume_.c_str(), MNT_DETACH);
    // Marks the volume as gone, so TearDown does not unmount it a second time.
    volume_.clear();
  }
}

// A file in the top folder of another volume: a trash already there is
// used, but none is made beside the file, in the folder the user works in.
TEST_F(Trash, AtAVolumesTopNoTrashIsMadeBesideTheFile) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& top)> setUp;
    const char* trash;  // relative to the top; nullptr where refused
  };
  const std::vector<Case> cases{
      {"no trash yet: refused", [](const fs::path&) {}, nullptr},
      {"our own .Trash-0 is used",
       [](const fs::path& top) {
         fs::create_directory(top / ".Trash-0");
         ::chmod((top / ".Trash-0").c_str(), 0700);
       },
       ".Trash-0"},
      {"the administrator's sticky .Trash is used",
       [](const fs::path& top) {
         // The folder 0 still has to be made, but it goes inside .Trash and not beside the file.
         fs::create_directory(top / ".Trash");
         ::chmod((top / ".Trash").c_str(), 01777);
       },
       ".Trash/0"},
  };
  if (::getuid() != 0) GTEST_SKIP() << "the cases are made as root";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!mountVolume()) GTEST_SKIP() << "cannot mount a tmpfs here";
    put(volume_ / "a.txt", "a");
    c.setUp(volume_);
    const std::set<std::string> before = namesIn(volume_);
    const Result<std::string> asked = trashFor((volume_ / "a.txt").string());
    const Result<std::string> went = moveToTrash((volume_ / "a.txt").string());
    std::set<std::string> after = before;
    if (c.trash == nullptr) {
      ASSERT_FALSE(asked);
      ASSERT_FALSE(went);
      EXPECT_EQ(asked.error().kind, ErrorKind::Refused);
      EXPECT_NE(asked.error().what.find("in the file's own folder"), std::string::npos)
          << asked.error().what;
      EXPECT_EQ(went.error().kind, ErrorKind::Refused);
    } else {
      ASSERT_TRUE(asked) << asked.error().what;
      ASSERT_TRUE(went) << went.error().what;
      EXPECT_EQ(went.value(), (volume_ / c.trash / "files/a.txt").string());
      // The file is the only name that may vanish from the top folder; on refusal nothing may.
      after.erase("a.txt");
    }
    EXPECT_EQ(namesIn(volume_), after);
    ::umount2(volume_.c_str(), MNT_DETACH);
    volume_.clear();
  }
}

TEST_F(Trash, AReadOnlyVolumeCannotBeWrittenAtAll) {
  if (!mountVolume()) GTEST_SKIP() << "cannot mount a tmpfs here";
  put(volume_ / "a.txt", "a");
  // A remount changes the flags and keeps the contents, so the file written before it is still
  // there.
  ASSERT_EQ(::mount("tmpfs", volume_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k"), 0);
  const Result<std::string> r = trashFor((volume_ / "a.txt").string());
  ASSERT_FALSE(r);
  // The file lies at the volume's top with no trash there, which is otherwise Refused; the
  // read-only state has to be reported instead.
  EXPECT_EQ(r.error().kind, ErrorKind::CannotWrite);
  EXPECT_EQ(r.error().systemError, EROFS);
  EXPECT_EQ(contents(volume_ / "a.txt"), "a");
}

TEST_F(Trash, AFailedInfoWriteMovesNothingAndLeavesNoInfo) {
  put(work_ / "a.txt", "a");
  fileFaults().failWrite = 1;
  const Result<std::string> r = moveToTrash((work_ / "a.txt").string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::CannotWrite);
  // The file has not moved, so the info file has to be written first.
  EXPECT_EQ(contents(work_ / "a.txt"), "a");
  // is_empty throws for a missing folder, so this also shows that the trash was already made when
  // the write failed.
  EXPECT_TRUE(fs::is_empty(home_ / ".local/share/Trash/info"));
  EXPECT_TRUE(fs::is_empty(home_ / ".local/share/Trash/files"));
}

}  // namespace
