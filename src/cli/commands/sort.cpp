// sort: the program's sort over the whole file, deleted entries removed.
#include "core/sort.h"

#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"

namespace cli {

namespace {

struct SortOptions {
  std::string file, by;
  bool descending = false, backup = false;
};

int sortFile(const SortOptions& o) {
  // Taken before the read and held by this local until the function returns, so the read, the sort
  // and the save all happen under one lock.
  const IndexLock lock = lockForChange(o.file);
  std::vector<IndexEntry> entries = loadIndex(o.file, Use::Rewrite);
  if (entries.empty()) throw Failure{EXIT_ERROR, "Sort - No data in " + shownName(o.file)};
  if (entries.size() < 2) throw Failure{EXIT_ERROR, "Sort - Needs at least 2 items to SORT!"};
  const auto before = static_cast<std::int32_t>(entries.size());
  // The kept entries end up in the first count places, and the resize below drops the rest: 5
  // entries with 2 deleted give before 5 and count 3.
  const std::int32_t count = removeDeleted(entries, before);
  // Removal can leave 0 or 1 entries although at least 2 were loaded; there is nothing to sort
  // then, but the file is still rewritten without its deleted entries.
  if (count >= 2) {
    sortEntries(entries, count, o.by == "address" ? SORT_BY_ADDRESS : SORT_BY_NAME, o.descending);
  }
  entries.resize(static_cast<std::size_t>(count));
  saveIndex(o.file, entries, o.backup);
  note(shownName(o.file) + ": " + std::to_string(count) + " entries sorted by " + o.by +
       (before > count ? ", " + std::to_string(before - count) + " deleted entries removed" : ""));
  return EXIT_DONE;
}

}  // namespace

Run setupSort(CLI::App& command) {
  // Shared, because the parser fills these fields after this function has returned and the
  // returned lambda reads them later still.
  auto o = std::make_shared<SortOptions>();
  command.description(
      "Sort by name (the whole entry) or by address (address, then What?), as unsigned "
      "bytes, with the program's exact quicksort; deleted entries are removed. "
      "Written atomically.");
  addIndexFile(command, o->file);
  addChoice(command, "--by", o->by, "name or address", {"name", "address"})->required();
  command.add_flag("--descending", o->descending, "Descending order");
  addBackupFlag(command, o->backup);
  return [o] { return sortFile(*o); };
}

}  // namespace cli
