// The writers' system calls behind the fault seam.
#include "core/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/file_error.h"

namespace {

FileFaults faults;

// Counts the call whether or not it fails. The counter rises before the comparison, so the first
// call is 1 and a failAt of 0 never matches.
bool hits(int& counter, int failAt) { return ++counter == failAt; }

void before(const char* call) {
  if (faults.beforeCall) faults.beforeCall(call);
}

}  // namespace

FileFaults& fileFaults() { return faults; }

void resetFileFaults() { faults = FileFaults{}; }

FileDescriptor::~FileDescriptor() { close(); }

void FileDescriptor::reset(int fd) {
  close();
  fd_ = fd;
}

int FileDescriptor::close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  // Forgotten even when close() fails, so the destructor can't close a number that may by then
  // belong to another open file.
  fd_ = -1;
  return result;
}

Status writeAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    std::size_t want = bytes.size() - written;
    // With a limit of 4, ten bytes go out as 4, 4 and 2.
    if (faults.writeLimit != 0 && want > faults.writeLimit) want = faults.writeLimit;
    ssize_t put;
    // Taken before hits() raises the counter, so both tests below see the same call number. A
    // retry after EINTR counts as a new call.
    const int call = faults.writes + 1;
    if (hits(faults.writes, faults.failWrite)) {
      errno = ENOSPC;
      put = -1;
    } else if (call == faults.interruptWrite) {
      errno = EINTR;
      put = -1;
    } else {
      put = ::write(fd, bytes.data() + written, want);
    }
    if (put < 0) {
      if (errno == EINTR) continue;
      return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", path);
    }
    // A return of 0 sets no errno, so the reason is given outright.
    if (put == 0) {  // a write that takes nothing would never end
      return fileError(ErrorKind::CannotWrite, "Cannot write", path, ENOSPC);
    }
    written += static_cast<std::size_t>(put);
    if (faults.afterWrite) faults.afterWrite(written);
  }
  return done();
}

int flushFile(int fd) {
  before("fsync");
  if (hits(faults.fsyncs, faults.failFsync)) {
    errno = EIO;
    return -1;
  }
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

int flushFolderNames(int folderFd) {
  before("fsync folder");
  if (hits(faults.folderFsyncs, faults.failFolderFsync)) {
    errno = EIO;
    return -1;
  }
  int result;
  do {
    result = ::fsync(folderFd);
  } while (result != 0 && errno == EINTR);
  return result;
}

int renamePath(const std::string& from, const std::string& to) {
  before("rename");
  const int call = ++faults.renames;
  // A window of failing calls: failRename 2 with renameFailures 2 fails calls 2 and 3, which in
  // placeWithBackup are the rename onto the target and the one that puts an older backup back.
  if (faults.failRename != 0 && call >= faults.failRename &&
      call < faults.failRename + faults.renameFailures) {
    errno = EIO;
    return -1;
  }
  return std::rename(from.c_str(), to.c_str());
}

int linkPath(const std::string& from, const std::string& to) {
  before("link");
  // hits() stands first so that links are counted under noLinks too. EPERM is one of the errors
  // that make secondName fall back to a copy.
  if (hits(faults.links, faults.failLink) || faults.noLinks) {
    errno = EPERM;
    return -1;
  }
  return ::link(from.c_str(), to.c_str());
}

int removePath(const std::string& path) {
  before("unlink");
  return ::unlink(path.c_str());
}
