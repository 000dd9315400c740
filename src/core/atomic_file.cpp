// The atomic replace: temporary file, full write, fsync, rename, then a
// flush of the folder so the new name itself survives a power cut.
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_error.h"
#include "core/file_io.h"

namespace {

constexpr int CREATE_ATTEMPTS = 100;

std::string folderOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

// A new file of a name no other holds, in folder; its name goes to path.
int createTemporary(const std::string& folder, const std::string& target, std::string& path) {
  static unsigned serial = 0;
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    path = folder + "/.linkdex-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) +
           ".tmp";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) break;
  }
  throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot create a temporary file for", target);
}

// Removes the temporary file unless it has taken the target's name.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void placed() { path_.clear(); }

 private:
  std::string path_;
};

void flushFolder(const std::string& folder) {
  // Best effort: the data is already on disk, and some file systems cannot
  // flush a folder at all.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void replaceFile(const std::string& target, std::string_view bytes, const std::string& backup) {
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot write", target);
  }

  const std::string folder = folderOf(target);
  std::string temporaryPath;
  FileDescriptor fd(createTemporary(folder, target, temporaryPath));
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
  writeAll(fd.get(), bytes, target);
  if (flushFile(fd.get()) != 0 || fd.close() != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", target);
  }

  const bool backingUp = exists && !backup.empty();
  if (backingUp) {
    struct stat older {};
    if (::lstat(backup.c_str(), &older) == 0 && S_ISDIR(older.st_mode)) {
      errno = EISDIR;
      throw fileErrorFromErrno(ERROR_CANNOT_DELETE, "Cannot delete the old backup", backup);
    }
    // One step that replaces an older backup, so none is lost on the way.
    if (renamePath(target, backup) != 0) {
      throw fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot rename to backup", target);
    }
  }
  if (renamePath(temporary.path(), target) != 0) {
    const int reason = errno;
    const bool restored = !backingUp || renamePath(backup, target) == 0;
    errno = reason;
    FileError error = fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot rename", target);
    if (!restored) error.description += " (the old file is kept as " + backup + ")";
    throw error;
  }
  temporary.placed();
  flushFolder(folder);
}
