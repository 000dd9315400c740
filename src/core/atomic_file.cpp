// The atomic replace: temporary file, full write, fsync, a second name of
// the old file for the backup, rename, then a flush of the folder so the new
// name itself survives a power cut.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "core/file_error.h"
#include "core/file_io.h"
#include "core/paths.h"
#include "core/temporaries.h"

namespace {

constexpr int CREATE_ATTEMPTS = 100;
constexpr std::size_t COPY_BLOCK = 64 * 1024;

// A new file of a name no other holds, in folder, made with mode less the
// umask; its name goes to path. -1 with errno when none can be made.
int createTemporary(const std::string& folder, std::string& path, unsigned mode = 0666) {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    path = inFolder(folder, temporaryName());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(mode & 07777));
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) break;
  }
  return -1;
}

// Removes the temporary name it holds unless that name has been placed.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path = std::string()) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  void placed() { path_.clear(); }

 private:
  std::string path_;
};

void flushFolder(const std::string& folder) {
  // Best effort: the data is already on disk, and some file systems cannot
  // flush a folder at all.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  flushFolderNames(fd);
  ::close(fd);
}

// All bytes of fd from where it stands; false on a read error.
bool readRest(int fd, std::string& bytes) {
  char block[COPY_BLOCK];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

bool linkUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
         error == ENOSYS || error == EXDEV;
}

// A second name of the file at path, in folder: a hard link, or a flushed
// copy where the file system makes none.
Result<std::string> secondName(const std::string& path, const std::string& folder,
                               const std::string& shown) {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    const std::string name = inFolder(folder, temporaryName());
    if (linkPath(path, name) == 0) return name;
    if (errno == EEXIST) continue;
    if (!linkUnsupported(errno)) break;
    // No links here: a copy of the bytes and the permission bits.
    const int from = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) break;
    FileDescriptor source(from);
    std::string bytes;
    struct stat info {};
    if (::fstat(from, &info) != 0 || !readRest(from, bytes)) break;
    std::string copyPath;
    const int to = createTemporary(folder, copyPath);
    if (to < 0) break;
    FileDescriptor copy(to);
    TemporaryFile made(copyPath);
    ::fchmod(to, info.st_mode & 07777);
    if (Status written = writeAll(to, bytes, shown); !written) return written.error();
    if (flushFile(to) != 0 || copy.close() != 0) break;
    made.placed();
    return copyPath;
  }
  return fileErrorFromErrno(ErrorKind::CannotRename, "Cannot make the backup of", shown);
}

// The write where the folder takes no new file: the old bytes stay in memory
// until the new ones are on disk, and go back should any step fail.
Status writeInPlace(const std::string& target, std::string_view bytes, const std::string& shown) {
  const int opened = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) {
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open for writing", shown);
  }
  FileDescriptor fd(opened);
  struct stat info {};
  if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open for writing", shown);
  }
  const int flags = ::fcntl(opened, F_GETFL);
  if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  std::string old;
  if (!readRest(opened, old)) {
    return fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", shown);
  }

  const auto put = [&](std::string_view what) -> Status {
    if (::lseek(opened, 0, SEEK_SET) != 0) {
      return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", shown);
    }
    if (Status written = writeAll(opened, what, shown); !written) return written;
    if (::ftruncate(opened, static_cast<off_t>(what.size())) != 0 || flushFile(opened) != 0) {
      return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", shown);
    }
    return done();
  };
  if (Status written = put(bytes); !written) {
    Error failed = written.error();
    if (!put(old)) failed.what += " (the old bytes could not be put back)";
    return failed;
  }
  if (fd.close() != 0) return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", shown);
  return done();
}

// The written temporary file takes target's name, the old file becoming
// backup; every name holds a whole file at every step.
Status placeWithBackup(TemporaryFile& temporary, const std::string& target,
                       const std::string& backup, const std::string& shown) {
  struct stat older {};
  const bool hadBackup = ::lstat(backup.c_str(), &older) == 0;
  if (hadBackup && S_ISDIR(older.st_mode)) {
    return fileError(ErrorKind::CannotDelete, "Cannot delete the old backup", backup, EISDIR);
  }
  // Both old files get second names first, so that each later step is one
  // rename and every name always holds a whole file.
  Result<std::string> currentName = secondName(target, folderOf(target), shown);
  if (!currentName) return currentName.error();
  TemporaryFile current(std::move(currentName).value());
  std::string previousName;
  if (hadBackup) {
    Result<std::string> name = secondName(backup, folderOf(backup), backup);
    if (!name) return name.error();
    previousName = std::move(name).value();
  }
  TemporaryFile previous(previousName);
  if (renamePath(current.path(), backup) != 0) {
    return fileErrorFromErrno(ErrorKind::CannotRename, "Cannot rename to backup", shown);
  }
  current.placed();
  if (renamePath(temporary.path(), target) != 0) {
    const int reason = errno;
    // The old file never left its name; the older backup goes back.
    bool restored;
    if (previous.empty()) {
      restored = removePath(backup) == 0;
    } else {
      restored = renamePath(previous.path(), backup) == 0;
      if (restored) previous.placed();
    }
    Error error = fileError(ErrorKind::CannotRename, "Cannot rename", shown, reason);
    if (!restored) error.what += " (" + backup + " now holds the old file too)";
    return error;
  }
  temporary.placed();
  return done();
}

}  // namespace

Result<std::string> writtenPath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  // A link that leads nowhere is refused rather than followed: the file
  // it names was moved or its volume is gone, and a new file there would
  // be one the user cannot see.
  std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
  if (!real) {
    return fileErrorFromErrno(
        ErrorKind::CannotOpen,
        "Refused to write through a symbolic link that leads to no file:", path);
  }
  return std::string(real.get());
}

Status replaceFile(const std::string& named, std::string_view bytes, const std::string& backupName,
                   unsigned newFileMode) {
  const Result<std::string> written = writtenPath(named);
  if (!written) return written.error();
  const std::string& target = written.value();
  const std::string folder = folderOf(target);
  std::string backup = backupName;
  if (target != named && !backup.empty()) backup = inFolder(folder, bareFileName(backup));

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    return fileError(ErrorKind::CannotOpen, "Cannot write", named, EISDIR);
  }
  // The rename would pass over the file's own mode: refuse as opening it
  // for writing would.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open for writing", named);
  }

  removeStaleTemporaries(folder);
  std::string temporaryPath;
  // A file that replaces another is made private until it takes that file's
  // bits, so the new bytes are never open to more than either allows.
  const int created = createTemporary(folder, temporaryPath, exists ? 0600 : newFileMode);
  if (created < 0) {
    if (exists && S_ISREG(old.st_mode) && (errno == EACCES || errno == EPERM)) {
      if (!backup.empty()) {
        return fileErrorFromErrno(ErrorKind::CannotRename, "Cannot make the backup", backup);
      }
      return writeInPlace(target, bytes, named);
    }
    return fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot create a temporary file for", named);
  }
  FileDescriptor fd(created);
  TemporaryFile temporary(temporaryPath);
  if (exists) {
    // The new file takes the old one's place with its permissions and, where
    // allowed, its owner.
    if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
      // Not allowed: the file keeps the writer's own.
    }
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
      // Left as made: the bytes matter more than the bits.
    }
  }
  if (Status put = writeAll(fd.get(), bytes, named); !put) return put;
  if (flushFile(fd.get()) != 0 || fd.close() != 0) {
    return fileErrorFromErrno(ErrorKind::CannotWrite, "Cannot write", named);
  }

  if (!exists || backup.empty()) {
    if (renamePath(temporary.path(), target) != 0) {
      return fileErrorFromErrno(ErrorKind::CannotRename, "Cannot rename", named);
    }
    temporary.placed();
    flushFolder(folder);
    return done();
  }
  if (Status placed = placeWithBackup(temporary, target, backup, named); !placed) return placed;
  flushFolder(folder);
  return done();
}
