// An index file as the command line reads and rewrites it: the reader's rules,
// the writer's bytes and the atomic replace of core, and the kind a file name
// suggests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/idx_check.h"
#include "core/index_lock.h"
#include "core/index_store.h"

namespace cli {

// The slots an index has: MAX_ENTRIES + 1, as the program reads them.
constexpr std::int32_t INDEX_SLOTS = MAX_ENTRIES + 1;

// What a command does with a file the reader reads only in part.
enum class Use {
  Read,     // a line the reader passes over is reported, the rest is used
  Rewrite,  // a line the reader passes over refuses the command: rewriting would drop it
};

// The reason verify and the refusals give for a problem, e.g.
// "line 3: 239 characters, not 240".
std::string describeProblem(const IdxCheck& check);

// Reads path; throws Failure (EXIT_ERROR) when it cannot be read or is rejected (and, for
// Rewrite, when it holds lines the reader passes over). A missing file is an
// empty index when missingIsEmpty.
std::vector<IndexEntry> loadIndex(const std::string& path, Use use, bool missingIsEmpty = false);

// Writes entries with core's writer bytes through the atomic replace, the old
// file moved to its backup name (core/backup_name.h) first when backup.
// Throws Failure (EXIT_ERROR).
void saveIndex(const std::string& path, const std::vector<IndexEntry>& entries, bool backup);

// The lock every read-change-write of path holds from its read to its
// rename, so two of our programs never lose each other's changes. It waits
// INDEX_LOCK_WAIT, or LINKDEX_LOCK_WAIT_MS milliseconds when that is set;
// throws Failure (EXIT_ERROR) when the wait runs out or no lock can be made.
IndexLock lockForChange(const std::string& path);

// Item number n of an index of count entries, as the number it is; throws
// Failure (EXIT_ERROR) naming the item and what the index holds, with after
// ("; nothing changed") behind, when there is no such item.
std::int32_t checkedItem(const std::string& path, std::int64_t n, std::size_t count,
                         const std::string& after = "");

// --kind web|email, or from the file name: one whose bare name holds "mail"
// (any case) is an e-mail index, fallback otherwise.
IndexKind kindFor(const std::string& path, const std::string& option, IndexKind fallback);

// The name shown in messages: the bare name in capitals, as the program shows it.
std::string shownName(const std::string& path);

}  // namespace cli
