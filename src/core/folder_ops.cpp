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

// Copies, moves, renames, creates and removes entries by bare name relative to open folder
// descriptors. The operations that change a folder check the name first, then make the system call
// and turn its errno into an Error. Copies and moves across volumes share copyPlainFile, which
// fills a temporary file in the target folder and leaves the naming to placeTemporary. Whether a
// name is free is settled by the kernel in the naming call itself, not by an earlier look.
constexpr std::size_t COPY_CHUNK = 1 << 20;

// A failure that left errno at 0 becomes EIO, since folderOpReason takes 0 to mean that there is
// no system reason.
int lastError() { return errno != 0 ? errno : EIO; }

// The error of a failed call, as errno has it; a name that is taken is
// Exists whatever the call.
Error failed(ErrorKind kind, const std::string& what) {
  const int error = lastError();
  return Error{error == EEXIST ? ErrorKind::Exists : kind, error, what};
}

Error badName(const std::string& name) {
  return Error{ErrorKind::BadName, 0, "Not a plain name: " + name};
}
Error notPlainFile(const std::string& name) {
  return Error{ErrorKind::NotPlainFile, 0, "Not a plain file: " + name};
}

// Gives the written temporary file its name: without replace only when the
// name is free, with it over what is there.
Status placeTemporary(int to, const std::string& temporary, const std::string& name, bool replace) {
  const std::string what = "Cannot name the copy " + name;
  if (replace) {
    // Swaps the copy in as one step; a folder of that name makes the call fail, so it is not
    // replaced.
    if (::renameat(to, temporary.c_str(), to, name.c_str()) == 0) return done();
    return failed(ErrorKind::CannotRename, what);
  }
  if (::renameat2(to, temporary.c_str(), to, name.c_str(), RENAME_NOREPLACE) == 0) return done();
  // Only these two errors say that the no-replace rename is unavailable; others, EEXIST among
  // them, are final answers.
  if (errno != EINVAL && errno != ENOSYS) return failed(ErrorKind::CannotRename, what);
  // A file system without the no-replace rename: a second name fails when
  // the name is taken, so nothing can be lost between the two steps.
  if (::linkat(to, temporary.c_str(), to, name.c_str(), 0) != 0) {
    return failed(ErrorKind::CannotRename, what);
  }
  ::unlinkat(to, temporary.c_str(), 0);
  return done();
}

// Opens the source without following a link; the plain file's descriptor.
Result<int> openSource(int from, const std::string& name, struct stat& info) {
  const int fd = ::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // O_NOFOLLOW reports a link as ELOOP; as name is a single component, the link can only be the
    // entry itself.
    if (errno == ELOOP) return notPlainFile(name);
    return failed(ErrorKind::CannotOpen, "Cannot open " + name);
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const Error error = S_ISREG(info.st_mode) ? failed(ErrorKind::CannotRead, "Cannot read " + name)
                                              : notPlainFile(name);
    ::close(fd);
    return error;
  }
  return fd;
}

// The copy itself; on success info holds what was copied.
Status copyPlainFile(int from, const std::string& name, int to, bool replace, struct stat& info) {
  if (!isBareName(name)) return badName(name);
  Result<int> opened = openSource(from, name, info);
  if (!opened) return opened.error();
  FileDescriptor source(opened.value());
  // Spares copying a large file in vain. A name taken after this look is still caught by
  // placeTemporary.
  if (!replace && entryType(to, name) != EntryType::Missing) {
    return Error{ErrorKind::Exists, EEXIST, name + " is there already"};
  }

  const std::string what = "Cannot write the copy of " + name;
  std::string temporary;
  FileDescriptor target;
  // Only a taken temporary name leads to another try, at most 20 in all; another error ends the
  // copy at once.
  for (int attempt = 0; attempt < 20 && target.get() < 0; ++attempt) {
    temporary = temporaryName();
    target.reset(::openat(to, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (target.get() < 0 && errno != EEXIST) return failed(ErrorKind::CannotWrite, what);
  }
  // Built directly, because failed() would turn EEXIST into Exists, which would wrongly say that
  // the user's own name is taken.
  if (target.get() < 0) return Error{ErrorKind::CannotWrite, EEXIST, what};
  // The Error passed in has already captured errno, so the close and unlink here cannot change the
  // reported cause.
  auto fail = [&](Error error) {
    target.close();
    ::unlinkat(to, temporary.c_str(), 0);
    return error;
  };
  std::vector<char> buffer(COPY_CHUNK);
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(failed(ErrorKind::CannotRead, "Cannot read " + name));
    if (got == 0) break;
    const Status written = writeAll(
        target.get(), std::string_view(buffer.data(), static_cast<std::size_t>(got)), temporary);
    if (!written) {
      const Error& e = written.error();
      // Rewrapped so that the message names the user's file rather than the temporary one.
      return fail(Error{ErrorKind::CannotWrite, e.systemError != 0 ? e.systemError : EIO, what});
    }
  }
  // The file stays 0600 until its content is complete. The mask drops the set-user-ID,
  // set-group-ID and sticky bits, so 04755 becomes 0755; unlike a mode given to openat, this one
  // is not cut by the umask.
  if (::fchmod(target.get(), info.st_mode & 0777) != 0) {
    return fail(failed(ErrorKind::CannotWrite, what));
  }
  // Must come before the naming: otherwise a crash could leave the final name on data that never
  // reached the disk.
  if (flushFile(target.get()) != 0) return fail(failed(ErrorKind::CannotWrite, what));
  // Closing can report a late write error, so it is checked while the copy can still be discarded.
  if (target.close() != 0) return fail(failed(ErrorKind::CannotWrite, what));
  Status placed = placeTemporary(to, temporary, name, replace);
  if (!placed) {
    ::unlinkat(to, temporary.c_str(), 0);
    return placed;
  }
  ::fsync(to);
  return done();
}

}  // namespace

std::string folderOpReason(const Error& error) {
  // The kind goes before errno: a folder refused by removeFileIn carries EISDIR but gets these
  // words.
  if (error.kind == ErrorKind::NotPlainFile) return "is a symbolic link or not a plain file";
  if (error.kind == ErrorKind::BadName) return "is not a plain name (no \"/\", \".\" or \"..\")";
  return error.systemError != 0 ? std::strerror(error.systemError) : error.what;
}

// A NUL matters because c_str() would end there: "a\0b" would act on "a". The explicit length 2
// keeps the NUL in the searched set.
bool isBareName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// An empty string means the current folder. The caller owns the returned descriptor and has to
// close it.
int openFolder(const std::string& folder) {
  return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

EntryType entryType(int folder, const std::string& name) {
  struct stat info {};
  // Any failure of the lookup counts as Missing, not just an absent name.
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryType::Missing;
  if (S_ISREG(info.st_mode)) return EntryType::File;
  if (S_ISDIR(info.st_mode)) return EntryType::Folder;
  if (S_ISLNK(info.st_mode)) return EntryType::Link;
  return EntryType::Other;
}

Status copyFileInto(int from, const std::string& name, int to, bool replace) {
  struct stat info {};
  return copyPlainFile(from, name, to, replace, info);
}

Status moveFileInto(int from, const std::string& name, int to, bool replace) {
  if (!isBareName(name)) return badName(name);
  // A rename would move a link or folder just as readily, so the type is checked first.
  if (entryType(from, name) != EntryType::File) return notPlainFile(name);
  const std::string what = "Cannot move " + name;
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (::renameat2(from, name.c_str(), to, name.c_str(), flags) == 0) return done();
  if (errno == EINVAL && !replace) {
    // No no-replace rename here: a second name, which fails when taken.
    if (::linkat(from, name.c_str(), to, name.c_str(), 0) == 0) {
      if (::unlinkat(from, name.c_str(), 0) == 0) return done();
      // The file now stands under both names, so the error says that the removal failed, not the
      // move.
      return failed(ErrorKind::CannotDelete, what);
    }
  }
  // errno comes from renameat2, or from linkat if that was tried; only EXDEV, two different
  // volumes, leads on to the copy.
  if (errno != EXDEV) return failed(ErrorKind::CannotRename, what);
  // Another volume: copy, then remove the source only if it is still the
  // file that was copied.
  struct stat copied {};
  // On failure the source has not been touched.
  if (Status result = copyPlainFile(from, name, to, replace, copied); !result) return result;
  struct stat now {};
  if (::fstatat(from, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      now.st_ino != copied.st_ino || now.st_dev != copied.st_dev) {
    return done();
  }
  if (::unlinkat(from, name.c_str(), 0) == 0) return done();
  return failed(ErrorKind::CannotDelete, what);
}

Status renameNoReplace(int folder, const std::string& from, const std::string& to) {
  if (!isBareName(from)) return badName(from);
  if (!isBareName(to)) return badName(to);
  const std::string what = "Cannot rename " + from;
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return done();
  if (errno != EINVAL && errno != ENOSYS) return failed(ErrorKind::CannotRename, what);
  // Folders cannot be given a second hard link, so the fallback below is not open to them.
  if (entryType(folder, from) == EntryType::Folder) return failed(ErrorKind::CannotRename, what);
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
    return failed(ErrorKind::CannotRename, what);
  }
  if (::unlinkat(folder, from.c_str(), 0) == 0) return done();
  return failed(ErrorKind::CannotDelete, what);
}

Status makeFolderIn(int folder, const std::string& name) {
  if (!isBareName(name)) return badName(name);
  // The umask cuts the mode: 022 gives 0755. Anything already under that name fails with EEXIST
  // and so becomes Exists.
  if (::mkdirat(folder, name.c_str(), 0777) == 0) return done();
  return failed(ErrorKind::CannotWrite, "Cannot create " + name);
}

Status removeFileIn(int folder, const std::string& name) {
  if (!isBareName(name)) return badName(name);
  // A missing name passes this check and fails in unlinkat with ENOENT, reported as CannotDelete.
  if (entryType(folder, name) == EntryType::Folder) {
    return Error{ErrorKind::NotPlainFile, EISDIR, name + " is a folder"};
  }
  if (::unlinkat(folder, name.c_str(), 0) == 0) return done();
  return failed(ErrorKind::CannotDelete, "Cannot remove " + name);
}
