// The index lock: one holder at a time, shared by every name of one index.
#include "core/index_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "file_helpers.h"

namespace {

using namespace std::chrono_literals;
using unit::InTemporaryFolder;

// Adds nothing to the base fixture except the suite's name.
class IndexLockTest : public InTemporaryFolder {};

TEST_F(IndexLockTest, ASecondHolderWaitsThenIsRefusedUntilTheFirstLetsGo) {
  unit::put(path("web.idx"), "");
  auto first = lockIndex(path("web.idx"), 0ms);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first.value().held());

  // Both holders are in one process here, so the lock must also exclude its own process, which a
  // classic fcntl record lock would not do.
  auto second = lockIndex(path("web.idx"), 30ms);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().kind, ErrorKind::Busy);
  // The message has to name the lock file, which is the index's name with a dot before it and
  // .lock after it.
  EXPECT_NE(second.error().what.find(".web.idx.lock"), std::string::npos) << second.error().what;

  // The first holder is still in scope, so it is the release that frees the lock, not its
  // destruction.
  first.value().release();
  EXPECT_TRUE(lockIndex(path("web.idx"), 0ms).ok());
}

TEST_F(IndexLockTest, AnotherProcessHoldingItKeepsUsOutAndItsEndLetsUsIn) {
  // One pipe tells the parent that the child has tried for the lock, the other tells the child
  // when to end. Without them the result would depend on timing.
  int ready[2];
  int done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = lockIndex(path("email.idx"), 0ms);
    // The child reports by pipe, because a failed check there would not reach the parent's test.
    const char c = lock.ok() ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    char wait;
    (void)!::read(done[0], &wait, 1);  // holds the lock until told
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has reported, so the next attempt surely meets a held lock.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(lockIndex(path("email.idx"), 0ms).ok());
  (void)!::write(done[1], "x", 1);
  // The child leaves by _exit without running destructors, so its lock is freed by the end of the
  // process. Waiting for that end comes before the last attempt.
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(lockIndex(path("email.idx"), 0ms).ok());
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(IndexLockTest, ALinkAndTheFileItLeadsToShareOneLockBesideTheFile) {
  std::filesystem::create_directory(dir_ / "real");
  unit::put(path("real/web.idx"), "");
  std::filesystem::create_symlink(dir_ / "real" / "web.idx", dir_ / "web.idx");
  // canonical is needed because the temporary folder may itself be reached through a link, while
  // the lock's path is fully resolved.
  EXPECT_EQ(indexLockPath(path("web.idx")),
            (std::filesystem::canonical(dir_) / "real" / ".web.idx.lock").string());
  auto viaLink = lockIndex(path("web.idx"), 0ms);
  ASSERT_TRUE(viaLink.ok());
  // viaLink is still held, so the file's real name must be refused.
  EXPECT_FALSE(lockIndex(path("real/web.idx"), 0ms).ok());
}

TEST_F(IndexLockTest, AMissingIndexIsLockedBesideItAndAPlantedLinkIsNotFollowed) {
  EXPECT_TRUE(lockIndex(path("new.idx"), 0ms).ok());
  // The lock was let go at the end of the line above, yet its file stays.
  EXPECT_TRUE(std::filesystem::exists(dir_ / ".new.idx.lock"));

  // The link's target does not exist, so opening through the link with permission to create would
  // make it. The last check looks for just that.
  std::filesystem::create_symlink(dir_ / "elsewhere", dir_ / ".web.idx.lock");
  auto planted = lockIndex(path("web.idx"), 0ms);
  ASSERT_FALSE(planted.ok());
  // The kind sets this apart from a lock held by someone else, which is Busy.
  EXPECT_EQ(planted.error().kind, ErrorKind::CannotOpen);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));
}

}  // namespace
