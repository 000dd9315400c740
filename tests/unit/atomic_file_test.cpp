// Replacing a file atomically: every fault leaves the old file byte for byte
// and no temporary file behind; the backup is made only at the very end.
// The tests run as root, so failures come from the fault seam, a full tmpfs
// or a killed child, never from permission bits.
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "core/file_io.h"
#include "file_helpers.h"

namespace fs = std::filesystem;

namespace {

using namespace unit;

// Each test starts with an empty dir_ and no planted fault, because the base fixture resets the
// fault seam both before and after it. A test that returns early from a failed ASSERT therefore
// passes no fault on.
class AtomicFile : public InTemporaryFolder {};

// OLD is 2422 bytes and NEW is 5000, with different letters, so a truncated file or a mix of both
// equals neither.
const std::string OLD = std::string(2420, 'o') + "\r\n";
const std::string NEW = std::string(5000, 'n');

}  // namespace

TEST_F(AtomicFile, ReplacesAndKeepsThePermissionBits) {
  put(path("web.idx"), OLD);
  // Mode 0640 is neither the 0600 that mkstemp gives nor the 0644 of a common umask, so finding it
  // afterwards shows that the mode was carried over from the old file.
  fs::permissions(path("web.idx"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(replaceFile(path("web.idx"), NEW).ok());
  EXPECT_EQ(contents(path("web.idx")), NEW);
  EXPECT_EQ(fs::status(path("web.idx")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx"}));
}

TEST_F(AtomicFile, CreatesAMissingFile) {
  ASSERT_TRUE(replaceFile(path("new.idx"), NEW).ok());
  EXPECT_EQ(contents(path("new.idx")), NEW);
  // Empty content must still create a file. contents() gives an empty string for an empty file but
  // nothing for a missing one, so the comparison below tells the two apart.
  ASSERT_TRUE(replaceFile(path("empty.idx"), "").ok());
  EXPECT_EQ(contents(path("empty.idx")), "");
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"new.idx", "empty.idx"}));
}

TEST_F(AtomicFile, BackupTakesTheOldFileAndReplacesAnOlderBackup) {
  put(path("web.idx"), OLD);
  put(path("web.bak"), "older backup");
  ASSERT_TRUE(replaceFile(path("web.idx"), NEW, path("web.bak")).ok());
  EXPECT_EQ(contents(path("web.idx")), NEW);
  EXPECT_EQ(contents(path("web.bak")), OLD);
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx", "web.bak"}));

  // Nothing to back up when there is no old file.
  ASSERT_TRUE(replaceFile(path("links.idx"), NEW, path("links.bak")).ok());
  EXPECT_FALSE(fs::exists(path("links.bak")));
}

TEST_F(AtomicFile, ShortAndInterruptedWritesStillWriteEverything) {
  // writeLimit caps the bytes one write takes, with 0 for no cap, and interruptWrite gives the
  // number of the write to interrupt. At 7 bytes a write, NEW needs 715 writes, so a replace that
  // trusted a single write would leave only 7 bytes.
  const struct {
    const char* what;
    std::size_t writeLimit;
    int interruptWrite;
  } cases[] = {
      {"short writes", 7, 0}, {"interrupted first write", 0, 1}, {"short and interrupted", 100, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(path("web.idx"), OLD);
    // interruptWrite names a write by its number, so each case starts from a fresh seam instead of
    // continuing after the previous case's writes.
    resetFileFaults();
    fileFaults().writeLimit = c.writeLimit;
    fileFaults().interruptWrite = c.interruptWrite;
    ASSERT_TRUE(replaceFile(path("web.idx"), NEW).ok());
    EXPECT_EQ(contents(path("web.idx")), NEW);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx"}));
  }
}

TEST_F(AtomicFile, EveryFaultLeavesTheOldFileAndNoTemporaryFile) {
  // The three fail fields hold the number, counted from 1, of the call that fails, and 0 plants
  // nothing. With writeLimit 10 and failWrite 4, 30 bytes are already written when the failure
  // comes. With a backup, rename 1 puts the backup in place and rename 2 the new file, so
  // failRename 2 strikes after the older backup was displaced.
  const struct {
    const char* what;
    int failWrite;
    std::size_t writeLimit;
    int failFsync, failRename;
    bool backup;
    ErrorKind kind;
  } cases[] = {
      {"first write fails", 1, 0, 0, 0, false, ErrorKind::CannotWrite},
      {"a later short write fails", 4, 10, 0, 0, false, ErrorKind::CannotWrite},
      {"flush fails", 0, 0, 1, 0, false, ErrorKind::CannotWrite},
      {"rename fails", 0, 0, 0, 1, false, ErrorKind::CannotRename},
      {"write fails before any backup", 1, 0, 0, 0, true, ErrorKind::CannotWrite},
      {"flush fails before any backup", 0, 0, 1, 0, true, ErrorKind::CannotWrite},
      {"backup rename fails", 0, 0, 0, 1, true, ErrorKind::CannotRename},
      {"last rename fails, the older backup goes back", 0, 0, 0, 2, true, ErrorKind::CannotRename},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are put back for every case, so web.bak is also checked in the cases that ask for
    // no backup.
    put(path("web.idx"), OLD);
    put(path("web.bak"), "older backup");
    fileFaults().failWrite = c.failWrite;
    fileFaults().writeLimit = c.writeLimit;
    fileFaults().failFsync = c.failFsync;
    fileFaults().failRename = c.failRename;
    // An empty backup path asks for no backup. failureOf gives nothing on success, so the
    // has_value check below fails if the planted fault was never reached.
    const auto e = failureOf(
        [&] { return replaceFile(path("web.idx"), NEW, c.backup ? path("web.bak") : ""); });
    resetFileFaults();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_NE(e->description.find(path("web.idx")), std::string::npos) << e->description;
    EXPECT_EQ(contents(path("web.idx")), OLD);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx", "web.bak"}));
    EXPECT_EQ(contents(path("web.bak")), "older backup");
  }
}

TEST_F(AtomicFile, WhenTheOlderBackupCannotGoBackTheErrorSaysSo) {
  put(path("web.idx"), OLD);
  put(path("web.bak"), "older backup");
  // Rename 1 succeeds and web.bak takes the old bytes. Renames 2 and 3 then fail, so neither the
  // new file nor the older backup gets to its name.
  fileFaults().failRename = 2;  // the last rename and the older backup's way back
  fileFaults().renameFailures = 2;
  const auto e = failureOf([&] { return replaceFile(path("web.idx"), NEW, path("web.bak")); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, ErrorKind::CannotRename);
  EXPECT_NE(e->description.find(path("web.bak") + " now holds the old file too"), std::string::npos)
      << e->description;
  // Both names hold OLD: making the backup must not take web.idx away, or this double failure
  // would leave no target at all. The older backup's bytes are gone, which is why the error has to
  // mention it.
  EXPECT_EQ(contents(path("web.idx")), OLD);
  EXPECT_EQ(contents(path("web.bak")), OLD);
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx", "web.bak"}));
}

TEST_F(AtomicFile, RefusalsChangeNothing) {
  put(path("web.idx"), OLD);
  // A folder under the backup's name cannot be replaced by a file. The same folders serve all the
  // cases, since a refusal may not change them.
  fs::create_directory(path("web.bak"));
  fs::create_directory(path("folder.idx"));
  const struct {
    const char* what;
    std::string target, backup;
    ErrorKind kind;
  } cases[] = {
      {"the backup name is a folder", path("web.idx"), path("web.bak"), ErrorKind::CannotDelete},
      {"the target is a folder", path("folder.idx"), "", ErrorKind::CannotOpen},
      {"the folder does not exist", path("missing/web.idx"), "", ErrorKind::CannotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto e = failureOf([&] { return replaceFile(c.target, NEW, c.backup); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_EQ(contents(path("web.idx")), OLD);
    // This also shows that the folder "missing" was not created on the way to the target.
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx", "web.bak", "folder.idx"}));
  }
}

TEST_F(AtomicFile, AFullDiskLeavesTheOldFile) {
  const fs::path mount = dir_ / "small";
  fs::create_directory(mount);
  // Mounting needs a privilege that some containers withhold even from root, so the test is
  // skipped there.
  if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string target = (mount / "web.idx").string();
  put(target, OLD);
  // 200 KiB cannot fit in the 64 KiB file system while OLD can, so this write failure comes from
  // the kernel and not from the seam.
  const auto e = failureOf([&] { return replaceFile(target, std::string(200 * 1024, 'n')); });
  // The results are collected before the unmount takes the files away, and asserted only after it,
  // so a failed ASSERT cannot return with the tmpfs still mounted.
  const std::optional<std::string> left = contents(target);
  const std::set<std::string> names = namesIn(mount);
  ::umount(mount.c_str());
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, ErrorKind::CannotWrite);
  EXPECT_EQ(left, OLD);
  EXPECT_EQ(names, (std::set<std::string>{"web.idx"}));
}

TEST_F(AtomicFile, AProcessKilledWhileWritingLeavesTheOldFile) {
  put(path("web.idx"), OLD);
  put(path("web.bak"), "older backup");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes a large file a page at a time and stops for good after some
    // pages, telling the parent it is in the middle.
    ::close(ready[0]);
    fileFaults().writeLimit = 4096;
    // With a cap of 4096 bytes a write, the value 16 * 4096 can only be a running total: the child
    // stops after 65536 bytes, 16 of the 2048 pages.
    fileFaults().afterWrite = [&](std::size_t written) {
      if (written == 16 * 4096) {
        const char c = 'w';
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        // pause returns once a handled signal has run, so the loop keeps the child stopped until
        // SIGKILL.
        for (;;) ::pause();
      }
    };
    (void)replaceFile(path("web.idx"), std::string(8 * 1024 * 1024, 'n'), path("web.bak"));
    ::_exit(1);
  }
  ::close(ready[1]);
  char c = 0;
  // One byte proves that the child is in mid-write. If it ended early, its end of the pipe closes
  // and read gives 0 instead of waiting for ever, because the parent has closed its own writing
  // end.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  // The folder's names are not compared here, since a killed process gets no chance to remove its
  // temporary file.
  EXPECT_EQ(contents(path("web.idx")), OLD);
  EXPECT_EQ(contents(path("web.bak")), "older backup");
}
