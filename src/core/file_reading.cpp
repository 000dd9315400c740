// Opening a file for reading and reading it through interrupted calls.
#include "core/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_error.h"

void openForReading(const std::string& path, ReadableFile& source) {
  // Non-blocking, so that a FIFO given as a file name cannot hang the open.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  source.fd.reset(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  }
  if (!S_ISREG(info.st_mode)) {
    errno = 0;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open (not a regular file)", path);
  }
  source.size = static_cast<std::int64_t>(info.st_size);
}

std::size_t readSome(int fd, char* buffer, std::size_t size, const std::string& path) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw fileErrorFromErrno(ERROR_CANNOT_READ, "Cannot read", path);
  }
}

std::size_t readAt(int fd, char* buffer, std::size_t size, off_t offset, const std::string& path) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, offset);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw fileErrorFromErrno(ERROR_CANNOT_READ, "Cannot read", path);
  }
}
