// The disk utilities' operations on open folders: openat and renameat2
// with O_NOFOLLOW and RENAME_NOREPLACE, temporary copies flushed before
// they take their names.
#include "core/folder_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/file_io.h"
#include "core/temporaries.h"

namespace {

constexpr std::size_t COPY_CHUNK = 1 << 20;

int lastError() { return errno != 0 ? errno : EIO; }

// Gives the written temporary file its name: without replace only when the
// name is free, with it over what is there.
int placeTemporary(int to, const std::string& temporary, const std::string& name, bool replace) {
  if (replace) return ::renameat(to, temporary.c_str(), to, name.c_str()) == 0 ? 0 : lastError();
  if (::renameat2(to, temporary.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  // A file system without the no-replace rename: a second name fails when
  // the name is taken, so nothing can be lost between the two steps.
  if (::linkat(to, temporary.c_str(), to, name.c_str(), 0) != 0) return lastError();
  ::unlinkat(to, temporary.c_str(), 0);
  return 0;
}

// Opens the source without following a link; the plain file's descriptor.
int openSource(int from, const std::string& name, struct stat& info, int& result) {
  int fd = ::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result = errno == ELOOP ? FOLDER_OP_NOT_PLAIN_FILE : lastError();
    return -1;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = S_ISREG(info.st_mode) ? lastError() : FOLDER_OP_NOT_PLAIN_FILE;
    ::close(fd);
    return -1;
  }
  return fd;
}

// The copy itself; on success info holds what was copied.
int copyPlainFile(int from, const std::string& name, int to, bool replace, struct stat& info) {
  if (!isBareName(name)) return FOLDER_OP_BAD_NAME;
  int result = 0;
  FileDescriptor source(openSource(from, name, info, result));
  if (source.get() < 0) return result;
  if (!replace && entryType(to, name) != EntryType::Missing) return EEXIST;

  std::string temporary;
  FileDescriptor target;
  for (int attempt = 0; attempt < 20 && target.get() < 0; ++attempt) {
    temporary = temporaryName();
    target.reset(::openat(to, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (target.get() < 0 && errno != EEXIST) return lastError();
  }
  if (target.get() < 0) return EEXIST;
  auto fail = [&](int error) {
    target.close();
    ::unlinkat(to, temporary.c_str(), 0);
    return error;
  };
  std::vector<char> buffer(COPY_CHUNK);
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(lastError());
    if (got == 0) break;
    const Status written = writeAll(
        target.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)), temporary);
    if (!written) return fail(written.error().systemError != 0 ? written.error().systemError : EIO);
  }
  if (::fchmod(target.get(), info.st_mode & 0777) != 0) return fail(lastError());
  if (flushFile(target.get()) != 0) return fail(lastError());
  if (target.close() != 0) return fail(lastError());
  const int placed = placeTemporary(to, temporary, name, replace);
  if (placed != 0) {
    ::unlinkat(to, temporary.c_str(), 0);
    return placed;
  }
  ::fsync(to);
  return 0;
}

}  // namespace

std::string folderOpText(int result) {
  if (result == 0) return "done";
  if (result == FOLDER_OP_NOT_PLAIN_FILE) return "is a symbolic link or not a plain file";
  if (result == FOLDER_OP_BAD_NAME) return "is not a plain name (no \"/\", \".\" or \"..\")";
  return std::strerror(result);
}

bool isBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

int openFolder(const std::string& folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

EntryType entryType(int folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryType::Missing;
  if (S_ISREG(info.st_mode)) return EntryType::File;
  if (S_ISDIR(info.st_mode)) return EntryType::Folder;
  if (S_ISLNK(info.st_mode)) return EntryType::Link;
  return EntryType::Other;
}

int copyFileInto(int from, const std::string& name, int to, bool replace) {
  struct stat info {};
  return copyPlainFile(from, name, to, replace, info);
}

int moveFileInto(int from, const std::string& name, int to, bool replace) {
  if (!isBareName(name)) return FOLDER_OP_BAD_NAME;
  if (entryType(from, name) != EntryType::File) return FOLDER_OP_NOT_PLAIN_FILE;
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (::renameat2(from, name.c_str(), to, name.c_str(), flags) == 0) return 0;
  if (errno == EINVAL && !replace) {
    // No no-replace rename here: a second name, which fails when taken.
    if (::linkat(from, name.c_str(), to, name.c_str(), 0) == 0) {
      return ::unlinkat(from, name.c_str(), 0) == 0 ? 0 : lastError();
    }
  }
  if (errno != EXDEV) return lastError();
  // Another volume: copy, then remove the source only if it is still the
  // file that was copied.
  struct stat copied {};
  const int result = copyPlainFile(from, name, to, replace, copied);
  if (result != 0) return result;
  struct stat now {};
  if (::fstatat(from, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      now.st_ino != copied.st_ino || now.st_dev != copied.st_dev) {
    return 0;
  }
  return ::unlinkat(from, name.c_str(), 0) == 0 ? 0 : lastError();
}

int renameNoReplace(int folder, const std::string& from, const std::string& to) {
  if (!isBareName(from) || !isBareName(to)) return FOLDER_OP_BAD_NAME;
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  if (entryType(folder, from) == EntryType::Folder) return lastError();
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return lastError();
  return ::unlinkat(folder, from.c_str(), 0) == 0 ? 0 : lastError();
}

int makeFolderIn(int folder, const std::string& name) {
  if (!isBareName(name)) return FOLDER_OP_BAD_NAME;
  return ::mkdirat(folder, name.c_str(), 0777) == 0 ? 0 : lastError();
}

int removeFileIn(int folder, const std::string& name) {
  if (!isBareName(name)) return FOLDER_OP_BAD_NAME;
  if (entryType(folder, name) == EntryType::Folder) return EISDIR;
  return ::unlinkat(folder, name.c_str(), 0) == 0 ? 0 : lastError();
}
