// Our temporary files carry the writer's process id, so that a later writer
// can tell the ones whose writer has gone.
#include "core/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <string_view>

namespace {

constexpr std::string_view TEMPORARY_PREFIX = ".linkdex-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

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

}  // namespace

std::string temporaryName() {
  static std::atomic<unsigned> serial = 0;
  return std::string(TEMPORARY_PREFIX) + std::to_string(::getpid()) + "-" +
         std::to_string(++serial) + std::string(TEMPORARY_SUFFIX);
}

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
