// The atomic replace: temporary file, full write, fsync, a second name of
// the old file for the backup, rename, then a flush of the folder so the new
// name itself survives a power cut.
#include "core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "core/file_error.h"
#include "core/file_io.h"

namespace {

constexpr int CREATE_ATTEMPTS = 100;
constexpr std::string_view TEMPORARY_PREFIX = ".linkdex-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
constexpr std::size_t COPY_BLOCK = 64 * 1024;

std::string folderOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : path.substr(0, cut);
}

std::string bareOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string temporaryName(const std::string& folder) {
  static unsigned serial = 0;
  return inFolder(folder, std::string(TEMPORARY_PREFIX) + std::to_string(::getpid()) + "-" +
                              std::to_string(++serial) + std::string(TEMPORARY_SUFFIX));
}

// The writer's process id when name is one of our temporary files
// (".linkdex-PID-N.tmp"), 0 otherwise.
pid_t temporaryOwner(std::string_view name) {
  if (name.size() <= TEMPORARY_PREFIX.size() + TEMPORARY_SUFFIX.size() ||
      name.substr(0, TEMPORARY_PREFIX.size()) != TEMPORARY_PREFIX ||
      name.substr(name.size() - TEMPORARY_SUFFIX.size()) != TEMPORARY_SUFFIX) {
    return 0;
  }
  name = name.substr(TEMPORARY_PREFIX.size(),
                     name.size() - TEMPORARY_PREFIX.size() - TEMPORARY_SUFFIX.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size()) return 0;
  long long pid = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (i == dash) continue;
    if (c < '0' || c > '9' || i > 20) return 0;
    if (i < dash) {
      pid = pid * 10 + (c - '0');
      if (pid > INT_MAX) return 0;
    }
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporary files of writers of ours that were stopped part-way:
// regular files of this user whose process no longer runs. Best effort.
void removeStaleTemporaries(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  const int at = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const pid_t owner = temporaryOwner(entry->d_name);
    if (owner <= 0 || owner == ::getpid()) continue;
    // EPERM: the process runs, under another user.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    ::unlinkat(at, entry->d_name, 0);
  }
}

// A new file of a name no other holds, in folder; its name goes to path.
// -1 with errno when none can be made.
int createTemporary(const std::string& folder, std::string& path) {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    path = temporaryName(folder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
std::string secondName(const std::string& path, const std::string& folder,
                       const std::string& shown) {
  for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
    const std::string name = temporaryName(folder);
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
    writeAll(to, bytes, shown);
    if (flushFile(to) != 0 || copy.close() != 0) break;
    made.placed();
    return copyPath;
  }
  throw fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot make the backup of", shown);
}

// The write where the folder takes no new file: the old bytes stay in memory
// until the new ones are on disk, and go back should any step fail.
void writeInPlace(const std::string& target, std::string_view bytes, const std::string& shown) {
  const int opened = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open for writing", shown);
  FileDescriptor fd(opened);
  struct stat info {};
  if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open for writing", shown);
  }
  const int flags = ::fcntl(opened, F_GETFL);
  if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  std::string old;
  if (!readRest(opened, old)) throw fileErrorFromErrno(ERROR_CANNOT_READ, "Cannot read", shown);

  const auto put = [&](std::string_view what) {
    if (::lseek(opened, 0, SEEK_SET) != 0) {
      throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", shown);
    }
    writeAll(opened, what, shown);
    if (::ftruncate(opened, static_cast<off_t>(what.size())) != 0 || flushFile(opened) != 0) {
      throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", shown);
    }
  };
  try {
    put(bytes);
  } catch (FileError& failed) {
    const int reason = errno;
    try {
      put(old);
    } catch (const FileError&) {
      failed.description += " (the old bytes could not be put back)";
    }
    errno = reason;
    throw;
  }
  if (fd.close() != 0) throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", shown);
}

}  // namespace

std::string writtenPath(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  // A link that leads nowhere is refused rather than followed: the file
  // it names was moved or its volume is gone, and a new file there would
  // be one the user cannot see.
  std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
  if (!real) {
    throw fileErrorFromErrno(
        ERROR_CANNOT_OPEN, "Refused to write through a symbolic link that leads to no file:", path);
  }
  return real.get();
}

void replaceFile(const std::string& named, std::string_view bytes, const std::string& backupName) {
  const std::string target = writtenPath(named);
  const std::string folder = folderOf(target);
  std::string backup = backupName;
  if (target != named && !backup.empty()) backup = inFolder(folder, bareOf(backup));

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    errno = EISDIR;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot write", named);
  }
  // The rename would pass over the file's own mode: refuse as opening it
  // for writing would.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open for writing", named);
  }

  removeStaleTemporaries(folder);
  std::string temporaryPath;
  const int created = createTemporary(folder, temporaryPath);
  if (created < 0) {
    if (exists && S_ISREG(old.st_mode) && (errno == EACCES || errno == EPERM)) {
      if (!backup.empty()) {
        throw fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot make the backup", backup);
      }
      writeInPlace(target, bytes, named);
      return;
    }
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot create a temporary file for", named);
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
  writeAll(fd.get(), bytes, named);
  if (flushFile(fd.get()) != 0 || fd.close() != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_WRITE, "Cannot write", named);
  }

  if (!exists || backup.empty()) {
    if (renamePath(temporary.path(), target) != 0) {
      throw fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot rename", named);
    }
    temporary.placed();
    flushFolder(folder);
    return;
  }

  struct stat older {};
  const bool hadBackup = ::lstat(backup.c_str(), &older) == 0;
  if (hadBackup && S_ISDIR(older.st_mode)) {
    errno = EISDIR;
    throw fileErrorFromErrno(ERROR_CANNOT_DELETE, "Cannot delete the old backup", backup);
  }
  // Both old files get second names first, so that each later step is one
  // rename and every name always holds a whole file.
  TemporaryFile current(secondName(target, folder, named));
  TemporaryFile previous(hadBackup ? secondName(backup, folderOf(backup), backup) : std::string());
  if (renamePath(current.path(), backup) != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot rename to backup", named);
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
    errno = reason;
    FileError error = fileErrorFromErrno(ERROR_CANNOT_RENAME, "Cannot rename", named);
    if (!restored) error.description += " (" + backup + " now holds the old file too)";
    throw error;
  }
  temporary.placed();
  flushFolder(folder);
}
