// Opening the temporary file without following links and checking what it
// is before anything in it is emptied.
#include "core/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_error.h"
#include "core/file_io.h"

void writeTempFile(const std::string& path, std::string_view bytes) {
  // Non-blocking, so that a FIFO in its place cannot hang the open; no
  // O_TRUNC, so that nothing is emptied before it has been looked at.
  int opened;
  do {
    opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) {
    if (errno == ELOOP) {
      throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Refused to write through a symbolic link", path);
    }
    if (errno == ENXIO) {  // a FIFO or device with no one at the other end
      throw fileErrorFromErrno(ERROR_CANNOT_OPEN,
                               "Refused to write to what is not a plain file:", path);
    }
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  }
  FileDescriptor fd(opened);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  }
  if (!S_ISREG(info.st_mode)) {
    errno = 0;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN,
                             "Refused to write to what is not a plain file:", path);
  }
  if (info.st_nlink > 1) {
    errno = 0;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN,
                             "Refused to write to a file that has another name too:", path);
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  if (::ftruncate(fd.get(), 0) != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", path);
  }
  writeAll(fd.get(), bytes, path);
  if (fd.close() != 0) throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", path);
}

void removeTempFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    throw fileErrorFromErrno(ERROR_CANNOT_DELETE, "Cannot delete", path);
  }
}
