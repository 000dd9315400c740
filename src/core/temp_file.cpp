// Opening the temporary file without following links and checking what it
// is before anything in it is emptied.
#include "core/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_error.h"
#include "core/file_io.h"

Status writeTempFile(const std::string& path, std::string_view bytes) {
  // Non-blocking, so that a FIFO in its place cannot hang the open; no
  // O_TRUNC, so that nothing is emptied before it has been looked at.
  int opened;
  do {
    opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) {
    if (errno == ELOOP) {
      return fileErrorFromErrno(ErrorKind::CannotOpen, "Refused to write through a symbolic link",
                                path);
    }
    if (errno == ENXIO) {  // a FIFO or device with no one at the other end
      return fileErrorFromErrno(ErrorKind::CannotOpen,
                                "Refused to write to what is not a plain file:", path);
    }
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open", path);
  }
  FileDescriptor fd(opened);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open", path);
  }
  if (!S_ISREG(info.st_mode)) {
    return fileError(ErrorKind::CannotOpen, "Refused to write to what is not a plain file:", path,
                     0);
  }
  if (info.st_nlink > 1) {
    return fileError(ErrorKind::CannotOpen,
                     "Refused to write to a file that has another name too:", path, 0);
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  if (::ftruncate(fd.get(), 0) != 0) {
    return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", path);
  }
  if (Status written = writeAll(fd.get(), bytes, path); !written) return written;
  if (fd.close() != 0) return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", path);
  return done();
}

Status removeTempFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return fileErrorFromErrno(ErrorKind::CannotDelete, "Cannot delete", path);
  }
  return done();
}
