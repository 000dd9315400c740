/*
 * Reads, locks and rewrites index files for the commands, turning core's error results into a
 * Failure with a message and exit code. A command that changes a file calls lockForChange, then
 * loadIndex with Use::Rewrite, then saveIndex, and keeps the lock object alive until the save is
 * done. One that only reads calls loadIndex with Use::Read. The item and kind helpers touch no
 * file and work on the values they are given.
 */
#include "cli/index_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/exit_codes.h"
#include "cli/output.h"
#include "core/atomic_file.h"
#include "core/backup_name.h"
#include "core/listing.h"
#include "core/match.h"
#include "core/shown_names.h"

namespace cli {

std::string describeProblem(const IdxCheck& check) {
  const std::string line = "line " + std::to_string(check.line) + ": ";
  switch (check.problem) {
    case IdxProblem::None:
      return "";
    case IdxProblem::BadLength:
      return line + std::to_string(check.length) + " characters, not " +
             std::to_string(ENTRY_LENGTH);
    case IdxProblem::Unterminated:
      return line + "no LF at the end, so it is not read";
    case IdxProblem::TooManyLines:
      return line + "more lines than the " + std::to_string(INDEX_SLOTS) +
             " an index holds; it and the lines after it are not read";
  }
  // Reached only by a value outside the cases above; without it that path would end with no return
  // value.
  return "";
}

std::string shownName(const std::string& path) { return shownFileName(path); }

std::vector<IndexEntry> loadIndex(const std::string& path, Use use, bool missingIsEmpty) {
  if (missingIsEmpty) {
    struct stat info {};
    // lstat looks at the name itself, so a symbolic link to a missing file does not count as an
    // empty index. Errors other than ENOENT go on to the read below, which reports its own
    // failure.
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) return {};
  }
  Result<IdxFile> read = readIdxChecked(path, INDEX_SLOTS);
  if (!read) throw Failure{EXIT_ERROR, errorText(read.error())};
  IdxFile file = std::move(read).value();
  const IdxCheck& check = file.check;
  // A line of the wrong length rejects the file for either use; the other problems below only stop
  // a rewrite.
  if (check.problem == IdxProblem::BadLength) {
    throw Failure{EXIT_ERROR, shownName(path) + "is either corrupted or not an IDX-file! (" +
                                  describeProblem(check) + ")"};
  }
  if (check.problem != IdxProblem::None) {
    if (use == Use::Rewrite) {
      throw Failure{EXIT_ERROR, shownName(path) + ": " + describeProblem(check) +
                                    "; rewriting the file would lose it, nothing changed"};
    }
    note(shownName(path) + ": " + describeProblem(check));
  }
  // The move is needed: entries is a member of a local, which a plain return would copy.
  return std::move(file.entries);
}

void saveIndex(const std::string& path, const std::vector<IndexEntry>& entries, bool backup) {
  struct stat info {};
  // With no file there yet, nothing can be moved to a backup name, so replaceFile gets an empty
  // one even when backup is asked for.
  const bool exists = ::stat(path.c_str(), &info) == 0;
  const Status written =
      replaceFile(path, crLfLines(entries, static_cast<std::int32_t>(entries.size())),
                  backup && exists ? backupName(path) : std::string());
  if (!written) {
    throw Failure{EXIT_ERROR, errorText(written.error()) + "; " + path + " is as it was"};
  }
}

namespace {

// The wait for another program's lock: LINKDEX_LOCK_WAIT_MS when it is a
// number of milliseconds (0 to an hour), else the programs' own wait.
std::chrono::milliseconds lockWait() {
  const char* text = std::getenv("LINKDEX_LOCK_WAIT_MS");
  // An empty value must be caught here, as strtoll would turn it into 0 and it would pass the
  // tests below as no wait at all.
  if (text == nullptr || *text == '\0') return INDEX_LOCK_WAIT;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an old value would make a good number
  // look bad.
  errno = 0;
  const long long ms = std::strtoll(text, &end, 10);
  // The test of *end refuses trailing text: "500" is taken, "500ms" falls back to the default.
  if (errno != 0 || *end != '\0' || ms < 0 || ms > 3600000) return INDEX_LOCK_WAIT;
  return std::chrono::milliseconds(ms);
}

}  // namespace

IndexLock lockForChange(const std::string& path) {
  Result<IndexLock> lock = lockIndex(path, lockWait());
  if (!lock) {
    const Error& e = lock.error();
    // A busy lock gets advice to try again; other errors carry the system's reason instead.
    if (e.kind == ErrorKind::Busy) {
      throw Failure{EXIT_ERROR, e.what + "; try again when it is done. " + path + " is as it was"};
    }
    throw Failure{EXIT_ERROR,
                  e.what + ": " + std::strerror(e.systemError) + "; " + path + " is as it was"};
  }
  return std::move(lock).value();
}

std::int32_t checkedItem(const std::string& path, std::int64_t n, std::size_t count,
                         const std::string& after) {
  // Compared in 64 bits before the narrowing, so 4294967297 is refused and does not wrap round to
  // item 1.
  if (n < 1 || n > static_cast<std::int64_t>(count)) {
    throw Failure{EXIT_ERROR, "no item " + std::to_string(n) + " in " + shownName(path) +
                                  " (it holds " + std::to_string(count) + ")" + after};
  }
  return static_cast<std::int32_t>(n);
}

// The option wins over the file name; an empty one leaves the choice to the name.
IndexKind kindFor(const std::string& path, const std::string& option, IndexKind fallback) {
  if (option == "web") return IndexKind::Web;
  if (option == "email") return IndexKind::Email;
  // Only the bare name counts, in folded case: "EMail.idx" is an e-mail index, while
  // "mail/web.idx" gets the fallback.
  const std::string bare = foldText(bareFileName(path));
  if (bare.find("mail") != std::string::npos) return IndexKind::Email;
  return fallback;
}

}  // namespace cli
