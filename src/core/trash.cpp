// The trash: which one takes a file, made only where it is ours, with the
// info file reserved under a free name before the file moves in.
#include "core/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <vector>

#include "core/file_io.h"
#include "core/folder_ops.h"
#include "core/paths.h"

namespace {

constexpr std::size_t NAME_MAX_BYTES = 255;
constexpr std::string_view INFO_SUFFIX = ".trashinfo";
constexpr int FREE_NAME_TRIES = 10000;

// The entry to be trashed: its folder's real path, held open, and its name.
struct Entry {
  std::string folder, name;
  dev_t device = 0;
};

// Where it goes: the trash folder, what Path= is relative to (empty for an
// absolute one, as the home trash has), and whether it must be ours alone.
struct Place {
  std::string trash, top;
  bool home = false;
};

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The home trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash. A
// relative XDG_DATA_HOME is no setting at all, as the base-folder rules say.
std::optional<std::string> homeTrash() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); absolute(data)) {
    return inFolder(data, "Trash");
  }
  std::string home;
  if (const char* set = std::getenv("HOME"); absolute(set)) {
    home = set;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && absolute(user->pw_dir)) {
    home = user->pw_dir;
  } else {
    return std::nullopt;
  }
  return inFolder(home, ".local/share/Trash");
}

Error refused(std::string what) { return Error{ErrorKind::Refused, 0, std::move(what)}; }

// Why an existing trash folder may not be used, or nothing when it may: it
// must be a real folder (a link only for the home trash), the user's own,
// closed to others where private, and so must its files/ and info/ be.
std::optional<std::string> unusable(const std::string& trash, bool followLink, bool priv) {
  struct stat info {};
  const int got = followLink ? ::stat(trash.c_str(), &info) : ::lstat(trash.c_str(), &info);
  if (got != 0) return "cannot be read";
  if (S_ISLNK(info.st_mode)) return "is a link";
  if (!S_ISDIR(info.st_mode)) return "is not a folder";
  if (info.st_uid != ::getuid()) return "is not yours";
  if (priv && (info.st_mode & 0777) != 0700) return "is open to others";
  for (const char* part : {"files", "info"}) {
    struct stat inside {};
    if (::lstat(inFolder(trash, part).c_str(), &inside) != 0) continue;
    if (!S_ISDIR(inside.st_mode) || inside.st_uid != ::getuid()) {
      return std::string("holds a ") + part + " that is not a folder of yours";
    }
  }
  return std::nullopt;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

Result<Entry> locate(const std::string& path) {
  const std::string folder = folderOf(path);
  Entry entry;
  entry.name = bareFileName(path);
  if (!isBareName(entry.name)) {
    return Error{ErrorKind::BadName, 0, path + " names no file to trash"};
  }
  const std::unique_ptr<char, void (*)(void*)> real(::realpath(folder.c_str(), nullptr), std::free);
  if (!real) return errorFromErrno(ErrorKind::CannotOpen, "Cannot open the folder " + folder);
  entry.folder = real.get();
  struct stat info {};
  if (::lstat(inFolder(entry.folder, entry.name).c_str(), &info) != 0) {
    return errorFromErrno(ErrorKind::CannotOpen, "Cannot find " + path);
  }
  entry.device = info.st_dev;
  return entry;
}

Result<Place> placeFor(const Entry& entry) {
  struct statvfs volume {};
  if (::statvfs(entry.folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
    return Error{ErrorKind::CannotWrite, EROFS, "The volume of " + entry.folder + " is read-only"};
  }
  const std::optional<std::string> home = homeTrash();
  if (home) {
    struct stat info {};
    const bool made = ::stat(home->c_str(), &info) == 0;
    if (made || ::stat(existingAncestor(*home).c_str(), &info) == 0) {
      if (info.st_dev == entry.device) {
        if (made) {
          if (auto why = unusable(*home, true, false)) {
            return refused("the trash " + *home + " " + *why);
          }
        }
        return Place{*home, "", true};
      }
    }
  }
  const std::string uid = std::to_string(::getuid());
  const std::string top = volumeTop(entry.folder);
  const std::string shared = inFolder(top, ".Trash");
  struct stat info {};
  if (::lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
      (info.st_mode & S_ISVTX) != 0 && info.st_uid == 0) {
    const std::string mine = inFolder(shared, uid);
    if (exists(mine) ? !unusable(mine, false, true) : ::access(shared.c_str(), W_OK) == 0) {
      return Place{mine, top, false};
    }
  }
  const std::string own = inFolder(top, ".Trash-" + uid);
  const std::string none = "no trash can be used on the volume " + top + ": ";
  if (exists(own)) {
    if (auto why = unusable(own, false, true)) return refused(none + own + " " + *why);
    return Place{own, top, false};
  }
  // A trash made here would be a new entry in the very folder the user
  // works in, which is to lose the file and gain nothing.
  if (top == entry.folder) {
    return refused(none + "its trash would have to be made in the file's own folder");
  }
  if (::lstat(top.c_str(), &info) != 0 || info.st_uid != ::getuid()) {
    return refused(none + "its top folder is not yours");
  }
  if (::access(top.c_str(), W_OK) != 0) return refused(none + "its top folder cannot be written");
  return Place{own, top, false};
}

// Makes folder (and, for the home trash, the folders above it) closed to
// others; one that is there already is left as it is.
Status makeFolder(const std::string& folder, bool withParents) {
  if (withParents && folder != "/" && !exists(folderOf(folder))) {
    if (Status made = makeFolder(folderOf(folder), true); !made) return made;
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return errorFromErrno(ErrorKind::CannotWrite, "Cannot make the trash folder " + folder);
  }
  return done();
}

// Opens a part of the trash (files/ or info/), making it when missing; only
// a real folder of the user's own is taken.
Result<int> openPart(int trash, const std::string& trashPath, const char* part) {
  if (::mkdirat(trash, part, 0700) != 0 && errno != EEXIST) {
    return errorFromErrno(ErrorKind::CannotWrite, "Cannot make " + inFolder(trashPath, part));
  }
  const int fd = ::openat(trash, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_uid != ::getuid()) {
    if (fd >= 0) ::close(fd);
    return refused("the trash's " + std::string(part) + " folder is not a folder of yours");
  }
  return fd;
}

// Path= of the info file: the bytes percent-escaped as in a URL.
std::string escaped(const std::string& path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       std::string_view("-_.~!*'()/").find(c) != std::string_view::npos;
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += HEX[b >> 4];
      out += HEX[b & 15];
    }
  }
  return out;
}

std::string infoText(const Entry& entry, const Place& place) {
  std::string original = inFolder(entry.folder, entry.name);
  if (!place.top.empty()) {
    original = place.top == "/" ? original.substr(1) : original.substr(place.top.size() + 1);
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  return "[Trash Info]\nPath=" + escaped(original) + "\nDeletionDate=" + date + "\n";
}

// The try-th name for name in the trash: the name itself first, then
// "a.2.txt", "a.3.txt", ..., short enough to take the info suffix.
std::string freeName(const std::string& name, int attempt) {
  const std::size_t dot = name.rfind('.');
  const bool hasSuffix = dot != std::string::npos && dot > 0 && name.size() - dot <= 16;
  std::string stem = hasSuffix ? name.substr(0, dot) : name;
  const std::string suffix = hasSuffix ? name.substr(dot) : "";
  const std::string number = attempt == 1 ? "" : "." + std::to_string(attempt);
  const std::size_t room = NAME_MAX_BYTES - INFO_SUFFIX.size() - suffix.size() - number.size();
  if (stem.size() > room) stem.resize(room);
  return stem + number + suffix;
}

// Writes the info file, reserved under a free name, and moves the entry in
// beside it; the info file goes again when the move fails.
Result<std::string> moveInto(const Entry& entry, const Place& place, int folder, int files,
                             int info) {
  const std::string text = infoText(entry, place);
  for (int attempt = 1; attempt <= FREE_NAME_TRIES; ++attempt) {
    const std::string name = freeName(entry.name, attempt);
    const std::string infoName = name + std::string(INFO_SUFFIX);
    struct stat taken {};
    if (::fstatat(files, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;
    FileDescriptor out(::openat(info, infoName.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
      if (errno == EEXIST) continue;
      return errorFromErrno(ErrorKind::CannotWrite, "Cannot write the trash's info file");
    }
    auto drop = [&](Error error) {
      out.close();
      ::unlinkat(info, infoName.c_str(), 0);
      return error;
    };
    if (const Status written = writeAll(out.get(), text, infoName); !written) {
      return drop(Error{ErrorKind::CannotWrite, written.error().systemError,
                        "Cannot write the trash's info file"});
    }
    if (flushFile(out.get()) != 0 || out.close() != 0) {
      return drop(errorFromErrno(ErrorKind::CannotWrite, "Cannot write the trash's info file"));
    }
    if (::renameat2(folder, entry.name.c_str(), files, name.c_str(), RENAME_NOREPLACE) == 0) {
      ::fsync(files);
      return inFolder(inFolder(place.trash, "files"), name);
    }
    if (errno == EEXIST) {
      drop(Error{});
      continue;
    }
    return drop(
        errorFromErrno(ErrorKind::CannotRename, "Cannot move " + entry.name + " into the trash"));
  }
  return Error{ErrorKind::Exists, EEXIST, "The trash has no free name for " + entry.name};
}

}  // namespace

Result<std::string> trashFor(const std::string& path) {
  Result<Entry> entry = locate(path);
  if (!entry) return entry.error();
  Result<Place> place = placeFor(entry.value());
  if (!place) return place.error();
  return place.value().trash;
}

Result<std::string> moveToTrash(const std::string& path) {
  Result<Entry> found = locate(path);
  if (!found) return found.error();
  const Entry& entry = found.value();
  Result<Place> where = placeFor(entry);
  if (!where) return where.error();
  const Place& place = where.value();
  if (Status made = makeFolder(place.trash, place.home); !made) return made.error();
  FileDescriptor trash(::open(place.trash.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place.home ? 0 : O_NOFOLLOW)));
  struct stat info {};
  if (trash.get() < 0 || ::fstat(trash.get(), &info) != 0 || info.st_uid != ::getuid() ||
      (!place.home && (info.st_mode & 0777) != 0700)) {
    return refused("the trash " + place.trash + " is not a folder of yours alone");
  }
  Result<int> files = openPart(trash.get(), place.trash, "files");
  if (!files) return files.error();
  FileDescriptor filesFolder(files.value());
  Result<int> infos = openPart(trash.get(), place.trash, "info");
  if (!infos) return infos.error();
  FileDescriptor infoFolder(infos.value());
  FileDescriptor folder(::open(entry.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    return errorFromErrno(ErrorKind::CannotOpen, "Cannot open the folder " + entry.folder);
  }
  return moveInto(entry, place, folder.get(), filesFolder.get(), infoFolder.get());
}
