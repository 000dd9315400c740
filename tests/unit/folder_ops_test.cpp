// The disk utilities' file operations: copies that take their name only
// when whole, moves, renames that never replace, and no planted link
// followed.
#include "core/folder_ops.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "core/file_io.h"
#include "file_helpers.h"

namespace {

namespace fs = std::filesystem;
using unit::contents;
using unit::namesIn;
using unit::put;

// What an operation came to: "done", or its error's kind and errno.
std::string outcome(const Status& status) {
  // An error is looked at only after this test, since a successful status has none to describe.
  if (status) return "done";
  // A kind that is not listed here prints as "other", so a test that expects a new kind by name
  // fails until the kind is added.
  static const std::map<ErrorKind, const char*> kinds{
      {ErrorKind::CannotOpen, "CannotOpen"},     {ErrorKind::CannotRead, "CannotRead"},
      {ErrorKind::CannotWrite, "CannotWrite"},   {ErrorKind::CannotRename, "CannotRename"},
      {ErrorKind::CannotDelete, "CannotDelete"}, {ErrorKind::NotPlainFile, "NotPlainFile"},
      {ErrorKind::BadName, "BadName"},           {ErrorKind::Exists, "Exists"}};
  // The texts compared below therefore look like "Exists EEXIST" when the system gave a reason,
  // and plain "BadName" when the refusal came with errno 0.
  const auto kind = kinds.find(status.error().kind);
  std::string text = kind == kinds.end() ? "other" : kind->second;
  // The symbolic name is used instead of the system's message, so the expected texts do not depend
  // on the locale.
  if (status.error().systemError != 0)
    text += std::string(" ") + strerrorname_np(status.error().systemError);
  return text;
}

// Sets up two sibling folders, held open as descriptors. The operations under test get a
// descriptor and a bare name, while the checks look at the same files by path.
class FolderOps : public unit::InTemporaryFolder {
 protected:
  void SetUp() override {
    // This override hides the base class's SetUp, so it has to be called by hand, and first,
    // because dir_ is used right after it.
    InTemporaryFolder::SetUp();
    fs::create_directory(dir_ / "from");
    fs::create_directory(dir_ / "to");
    // The folders must exist before they can be opened.
    from_.reset(openFolder((dir_ / "from").string()));
    to_.reset(openFolder((dir_ / "to").string()));
    // A fatal failure in SetUp keeps the test body from running, so no test works on a descriptor
    // of -1.
    ASSERT_GE(from_.get(), 0);
    ASSERT_GE(to_.get(), 0);
  }
  fs::path in(const char* folder, const char* name) const { return dir_ / folder / name; }
  ino_t inode(const fs::path& p) const {
    // Zeroed first, so a failed lstat gives inode 0 and not a random number. Because lstat does
    // not follow links, a link would report its own inode.
    struct stat info {};
    ::lstat(p.c_str(), &info);
    return info.st_ino;
  }

  FileDescriptor from_, to_;
};

TEST_F(FolderOps, CopyMakesAWholeCopyAndReplacesOnlyWhenAllowed) {
  put(in("from", "a.txt"), "new bytes");
  ::chmod(in("from", "a.txt").c_str(), 0640);
  EXPECT_EQ(outcome(copyFileInto(from_.get(), "a.txt", to_.get(), false)), "done");
  EXPECT_EQ(contents(in("to", "a.txt")), "new bytes");
  // The source's mode 0640 has to arrive with the bytes: read and write for the owner, read for
  // the group, nothing for others.
  EXPECT_EQ(fs::status(in("to", "a.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The target now differs from the source, so its contents tell whether the next two copies
  // replaced it.
  put(in("to", "a.txt"), "old bytes");
  EXPECT_EQ(outcome(copyFileInto(from_.get(), "a.txt", to_.get(), false)), "Exists EEXIST");
  EXPECT_EQ(contents(in("to", "a.txt")), "old bytes");
  EXPECT_EQ(outcome(copyFileInto(from_.get(), "a.txt", to_.get(), true)), "done");
  EXPECT_EQ(contents(in("to", "a.txt")), "new bytes");
  EXPECT_EQ(namesIn(dir_ / "to"), std::set<std::string>{"a.txt"});  // no temporary left
  // A copy leaves its source in place, also when it replaced something.
  EXPECT_EQ(contents(in("from", "a.txt")), "new bytes");
}

// A copy whose write or flush fails is never named: a file that was there
// stays as it was, a fresh name stays free, and no temporary is left.
TEST_F(FolderOps, AFailedWriteLeavesTheTargetAsItWasAndNoTemporary) {
  put(in("from", "a.txt"), "new bytes");
  put(in("from", "b.txt"), "new bytes");
  put(in("to", "a.txt"), "old bytes");
  const struct {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so the table needs no
    // std::function.
    void (*plant)();
    const char* outcome;
  } faults[] = {
      {"the write fails", [] { fileFaults().failWrite = 1; }, "CannotWrite ENOSPC"},
      {"the flush fails", [] { fileFaults().failFsync = 1; }, "CannotWrite EIO"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    // Both situations are tried under each fault: a.txt has a file in its way, b.txt is a free
    // name.
    for (const char* name : {"a.txt", "b.txt"}) {
      // The faults are shared state, so what the last round planted is cleared before the next one
      // is set.
      resetFileFaults();
      f.plant();
      EXPECT_EQ(outcome(copyFileInto(from_.get(), name, to_.get(), true)), f.outcome) << name;
    }
    EXPECT_EQ(contents(in("to", "a.txt")), "old bytes");
    // Only a.txt may be listed: a b.txt would mean a failed copy got its name, anything else would
    // be a leftover temporary.
    EXPECT_EQ(namesIn(dir_ / "to"), std::set<std::string>{"a.txt"});
  }
}

// A copy killed outright after its first chunk: no half file under the
// target name, and a file that was there is whole and unchanged.
TEST_F(FolderOps, ACopyKilledMidwayLeavesNoHalfFileUnderTheTargetName) {
  // 3 << 20 is 3,145,728 bytes. If the copy's chunks are smaller than that, the kill falls while
  // part of the file is still unwritten.
  const std::string big(3 << 20, 'x');
  put(in("from", "big.bin"), big);
  put(in("from", "fresh.bin"), big);
  put(in("to", "big.bin"), "old bytes");
  for (const char* name : {"big.bin", "fresh.bin"}) {
    // The copy runs in a child so that the kill does not end the test itself. The child inherits
    // both folder descriptors and has its own copy of the faults, so the hook set there does not
    // reach the parent.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGKILL cannot be caught, so no destructor or error path gets to tidy up. The _exit below
      // is reached only if the hook did not fire.
      fileFaults().afterWrite = [](std::size_t) { ::raise(SIGKILL); };
      (void)copyFileInto(from_.get(), name, to_.get(), true);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit here would mean the copy ran to its end unharmed, and the checks after the
    // loop would then prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << name;
  }
  EXPECT_EQ(contents(in("to", "big.bin")), "old bytes");
  EXPECT_FALSE(fs::exists(in("to", "fresh.bin")));
  // A killed process cannot remove its temporary, so one may remain, but only under a hidden name
  // that ends in .tmp.
  for (const std::string& left : namesIn(dir_ / "to")) {
    EXPECT_TRUE(left == "big.bin" || (left.front() == '.' && left.ends_with(".tmp"))) << left;
  }
}

TEST_F(FolderOps, NoPlantedLinkIsFollowed) {
  // The link's target lies in dir_, beside both folders, so any change to it shows that an
  // operation left its folder.
  put(dir_ / "outside.txt", "outside");
  fs::create_symlink(dir_ / "outside.txt", in("from", "link.txt"));
  // A link as the source is refused, as a copy and as a move.
  EXPECT_EQ(outcome(copyFileInto(from_.get(), "link.txt", to_.get(), false)), "NotPlainFile");
  EXPECT_EQ(outcome(moveFileInto(from_.get(), "link.txt", to_.get(), false)), "NotPlainFile");
  // symlink_status looks at the name itself, so a link carried over to the target folder would be
  // noticed as well.
  EXPECT_FALSE(fs::exists(fs::symlink_status(in("to", "link.txt"))));
  // A link where the copy goes is replaced as a whole, not written through.
  put(in("from", "a.txt"), "new bytes");
  fs::create_symlink(dir_ / "outside.txt", in("to", "a.txt"));
  // A link in the target's place counts as a taken name, whatever it leads to.
  EXPECT_EQ(outcome(copyFileInto(from_.get(), "a.txt", to_.get(), false)), "Exists EEXIST");
  EXPECT_EQ(outcome(copyFileInto(from_.get(), "a.txt", to_.get(), true)), "done");
  // Needed beside the contents check, which would also pass if the bytes had been written through
  // the link.
  EXPECT_FALSE(fs::is_symlink(in("to", "a.txt")));
  EXPECT_EQ(contents(in("to", "a.txt")), "new bytes");
  // Removing a link removes the link only.
  EXPECT_EQ(outcome(removeFileIn(from_.get(), "link.txt")), "done");
  // Covers both earlier steps: neither the replacing copy nor the removal of link.txt may have
  // touched the link's target.
  EXPECT_EQ(contents(dir_ / "outside.txt"), "outside");
  // Names that would leave the folder are refused.
  for (const char* bad : {"../outside.txt", "", ".", ".."}) {
    EXPECT_EQ(outcome(copyFileInto(from_.get(), bad, to_.get(), true)), "BadName") << bad;
    EXPECT_EQ(outcome(removeFileIn(from_.get(), bad)), "BadName") << bad;
    // The bad name is the new one here. The source a.txt exists, so the refusal cannot be about a
    // missing file.
    EXPECT_EQ(outcome(renameNoReplace(from_.get(), "a.txt", bad)), "BadName") << bad;
    EXPECT_EQ(outcome(makeFolderIn(from_.get(), bad)), "BadName") << bad;
  }
  // From inside "from", ../outside.txt is this very file, so a removal that accepted the name
  // would have deleted it.
  EXPECT_EQ(contents(dir_ / "outside.txt"), "outside");
}

TEST_F(FolderOps, AMoveWithinAVolumeIsARenameAndNeverReplacesUnasked) {
  put(in("from", "a.txt"), "moved");
  // A rename keeps the inode number, while a copy would be a new file with its own. Both folders
  // lie under dir_, so no volume is crossed.
  const ino_t before = inode(in("from", "a.txt"));
  put(in("to", "a.txt"), "there");
  // The refusal has to leave the source in place too, because the next move uses it again.
  EXPECT_EQ(outcome(moveFileInto(from_.get(), "a.txt", to_.get(), false)), "Exists EEXIST");
  EXPECT_EQ(contents(in("to", "a.txt")), "there");
  EXPECT_EQ(outcome(moveFileInto(from_.get(), "a.txt", to_.get(), true)), "done");
  EXPECT_EQ(contents(in("to", "a.txt")), "moved");
  EXPECT_EQ(inode(in("to", "a.txt")), before);
  EXPECT_FALSE(fs::exists(in("from", "a.txt")));
}

TEST_F(FolderOps, AMoveToAnotherVolumeCopiesThenRemovesTheSource) {
  struct stat here {
  }, shm{};
  // Equal device numbers mean one volume, where a plain rename would do and the copying path would
  // not be tested.
  if (::stat(dir_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev) {
    GTEST_SKIP() << "no second volume at /dev/shm";
  }
  std::string other = "/dev/shm/linkdex_unit_XXXXXX";
  // mkdtemp replaces the six X in place, so from here on the string holds the real folder name.
  ASSERT_NE(::mkdtemp(other.data()), nullptr);
  FileDescriptor there(openFolder(other));
  put(in("from", "a.txt"), "moved");
  // The system refuses to rename across volumes, so success here means the bytes were copied and
  // the source was removed afterwards.
  EXPECT_EQ(outcome(moveFileInto(from_.get(), "a.txt", there.get(), false)), "done");
  EXPECT_EQ(contents(fs::path(other) / "a.txt"), "moved");
  EXPECT_FALSE(fs::exists(in("from", "a.txt")));
  // This folder lies outside dir_, so it has to be removed here.
  fs::remove_all(other);
}

TEST_F(FolderOps, RenameRefusesATakenNameAndMakeFolderAnExistingOne) {
  put(in("from", "a.txt"), "a");
  put(in("from", "b.txt"), "b");
  EXPECT_EQ(outcome(renameNoReplace(from_.get(), "a.txt", "b.txt")), "Exists EEXIST");
  EXPECT_EQ(contents(in("from", "a.txt")), "a");
  EXPECT_EQ(contents(in("from", "b.txt")), "b");
  EXPECT_EQ(outcome(renameNoReplace(from_.get(), "a.txt", "c.txt")), "done");
  // Exactly two names remain: b.txt was not replaced, and a.txt is gone because it became c.txt.
  EXPECT_EQ(namesIn(dir_ / "from"), (std::set<std::string>{"b.txt", "c.txt"}));
  // The new name is free, so the error can only be about the missing source.
  EXPECT_EQ(outcome(renameNoReplace(from_.get(), "gone.txt", "d.txt")), "CannotRename ENOENT");

  EXPECT_EQ(outcome(makeFolderIn(from_.get(), "new")), "done");
  EXPECT_TRUE(fs::is_directory(in("from", "new")));
  EXPECT_EQ(outcome(makeFolderIn(from_.get(), "new")), "Exists EEXIST");
  // A plain file blocks the name just as a folder does.
  EXPECT_EQ(outcome(makeFolderIn(from_.get(), "b.txt")), "Exists EEXIST");
  // Linux answers an unlink of a folder with EISDIR. The folder must still be there afterwards,
  // even though it is empty.
  EXPECT_EQ(outcome(removeFileIn(from_.get(), "new")), "NotPlainFile EISDIR");
  EXPECT_TRUE(fs::is_directory(in("from", "new")));
}

}  // namespace
