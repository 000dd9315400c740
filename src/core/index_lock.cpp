#include "core/index_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "core/paths.h"

IndexLock& IndexLock::operator=(IndexLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void IndexLock::release() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor drops its flock
  fd_ = -1;
}

std::string indexLockPath(const std::string& indexPath) {
  std::string real = indexPath;
  char resolved[PATH_MAX];
  if (::realpath(indexPath.c_str(), resolved) != nullptr) real = resolved;
  // The lock's name in place of the bare name, the folder part kept as written.
  const std::string bare = bareFileName(real);
  return real.substr(0, real.size() - bare.size()) + "." + bare + ".lock";
}

namespace {

// Waits for an exclusive flock on fd, trying again every few milliseconds
// until wait has passed.
bool waitForLock(int fd, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

Result<IndexLock> lockIndex(const std::string& indexPath, std::chrono::milliseconds wait) {
  const std::string lockPath = indexLockPath(indexPath);
  int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  std::string locked = lockPath;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A folder we may not write: the index can only be written in place,
    // keeping its inode, so a lock on the index itself holds.
    fd = ::open(indexPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IndexLock();
    locked = indexPath;
  }
  if (fd < 0) return errorFromErrno(ErrorKind::CannotOpen, "Cannot open the lock file " + lockPath);
  IndexLock lock(fd);
  if (!waitForLock(fd, wait)) {
    return Error{ErrorKind::Busy, EWOULDBLOCK,
                 "Another program is changing this index (it holds " + locked + ")"};
  }
  return lock;
}
