// delete: entries marked deleted as an emptied name marks them (sort removes
// them later), or removed at once with --purge.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "formats/json.h"

namespace cli {

namespace {

struct DeleteOptions {
  std::string file;
  std::vector<std::int64_t> numbers;
  bool purge = false, backup = false, json = false;
};

// One item gives "item 7", several give "items 2, 5".
std::string itemsText(const std::vector<std::int32_t>& items) {
  std::string text = items.size() == 1 ? "item " : "items ";
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(items[i]);
  }
  return text;
}

// All numbers are checked before any entry is touched, and the file is saved once at the end, so
// one bad number leaves the index unchanged.
int deleteItems(const DeleteOptions& o) {
  const IndexLock lock = lockForChange(o.file);
  std::vector<IndexEntry> entries = loadIndex(o.file, Use::Rewrite);
  std::vector<std::int32_t> items;
  for (const std::int64_t n : o.numbers)
    items.push_back(checkedItem(o.file, n, entries.size(), "; nothing changed"));
  // Numbers may be repeated or in any order: 5 2 5 becomes 2 5. Without this a repeated number
  // would make --purge erase a second entry that had moved into the place.
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());

  if (o.purge) {
    // Goes from the highest item down, so an erase does not shift the items still to go. For 2 and
    // 5, erasing 2 first would move item 5 to place 4 and the wrong entry would go.
    for (auto i = items.rbegin(); i != items.rend(); ++i) {
      entries.erase(entries.begin() + (*i - 1));
    }
  } else {
    for (const std::int32_t i : items) {
      // Only the entry's first byte is overwritten; the rest of the name and the other fields
      // stay.
      entries[static_cast<std::size_t>(i - 1)].front() = static_cast<char>(DELETED_MARK);
    }
  }
  saveIndex(o.file, entries, o.backup);
  const char* them = items.size() == 1 ? "it" : "them";
  note(shownName(o.file) + ": " + itemsText(items) +
       (o.purge ? std::string(" removed; the items after ") + them + " moved up"
                : std::string(" marked deleted (sort removes ") + them + ")"));
  if (o.json) {
    // The items are the sorted numbers without repeats, as they stood before a purge, while
    // entries is the count left after it.
    out(formats::jsonText(
        {{"file", o.file}, {"items", items}, {"purged", o.purge}, {"entries", entries.size()}}));
  }
  return EXIT_DONE;
}

}  // namespace

Run setupDelete(CLI::App& command) {
  auto o = std::make_shared<DeleteOptions>();
  command.description(
      "Mark items N... deleted, as an emptied name does: the entry keeps its place and its "
      "old name behind the mark, and sort removes it. --purge removes them at once, and the "
      "items after them move up. Every N must be in the index, or nothing is written. "
      "Written atomically.");
  addIndexFile(command, o->file);
  // A vector target lets CLI11 take several numbers after FILE.
  command.add_option("N", o->numbers, "item numbers, from 1")->required();
  command.add_flag("--purge", o->purge, "Remove the entries instead of marking them");
  addBackupFlag(command, o->backup);
  command.add_flag("--json", o->json, "What was done, as JSON on stdout");
  return [o] { return deleteItems(*o); };
}

}  // namespace cli
