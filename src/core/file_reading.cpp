// Opening a file for reading and reading it through interrupted calls.
#include "core/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_error.h"

// Turns a path into a descriptor plus size, then offers single reads on such a descriptor. The
// type and size come from fstat on the descriptor itself, so they describe the file that is really
// read, even if the path is renamed meanwhile. readSome advances the descriptor's offset; readAt
// takes its own and leaves that one alone.
Status openForReading(const std::string& path, ReadableFile& source) {
  // Non-blocking, so that a FIFO given as a file name cannot hang the open.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open", path);
  source.fd.reset(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open", path);
  // A read-only open succeeds on a folder, so it has to be refused here; no call failed, hence the
  // EISDIR given by hand.
  if (S_ISDIR(info.st_mode)) return fileError(ErrorKind::CannotOpen, "Cannot open", path, EISDIR);
  if (!S_ISREG(info.st_mode)) {
    return fileError(ErrorKind::CannotOpen, "Cannot open (not a regular file)", path, 0);
  }
  source.size = static_cast<std::int64_t>(info.st_size);
  return done();
}

Result<std::size_t> readSome(int fd, char* buffer, std::size_t size, const std::string& path) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    // Fewer bytes than size is a normal result, so only 0 tells the caller that the end is
    // reached.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", path);
  }
}

Result<std::size_t> readAt(int fd, char* buffer, std::size_t size, off_t offset,
                           const std::string& path) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, offset);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", path);
  }
}
