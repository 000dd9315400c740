// list: the numbered lines of the index listing.
#include <memory>
#include <string>

#include "cli/commands/command.h"
#include "cli/search.h"

namespace cli {

namespace {

// Prints a whole index through showEntries, passing null where a search would pass its text, so
// nothing is filtered by text; the returned closure shares the options object, which therefore
// outlives setupList.
struct ListOptions {
  std::string file;
  bool json = false;
};

}  // namespace

Run setupList(CLI::App& command) {
  auto o = std::make_shared<ListOptions>();
  command.description(
      "The numbered lines of the index listing: the item number in four characters, a "
      "space, the 240 characters of the entry (UTF-8).");
  addIndexFile(command, o->file);
  command.add_flag("--json", o->json,
                   "A JSON array of objects: number, name, address, what, deleted");
  return [o] { return showEntries(o->file, nullptr, "name", o->json); };
}

}  // namespace cli
