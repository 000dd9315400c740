// find: the numbered lines of the entries whose field holds a text.
#include <memory>
#include <string>

#include "cli/commands/command.h"
#include "cli/search.h"

namespace cli {

namespace {

// Gathers the options of a search and settles which field it covers; the reading, matching and
// printing are left to showEntries. The parser fills a shared options object, which the returned
// closure keeps alive and reads when it runs.
struct FindOptions {
  std::string file, text, field;
  bool json = false, words = false;
};

}  // namespace

Run setupFind(CLI::App& command) {
  auto o = std::make_shared<FindOptions>();
  command.description(
      "The numbered lines of the entries whose field holds TEXT, letter case ignored; "
      "TEXT \"*\" alone lists every entry. With --words, each word of TEXT must be found "
      "in the Name, Address or What? (or in the --field given). Exit 1 when nothing "
      "matches.");
  addIndexFile(command, o->file);
  addSearchText(command, o->text, "search text");
  addChoice(command, "--field", o->field, "The field searched (default name)",
            {"name", "address", "what"});
  command.add_flag("--words", o->words,
                   "Each word of TEXT found in any field (or in the --field given)");
  command.add_flag("--json", o->json, "JSON as for list");
  return [o] {
    // With neither --field nor --words the field is name. With --words alone it stays empty, which
    // stands for any field, and a given --field wins in both cases.
    const std::string field = o->field.empty() && !o->words ? "name" : o->field;
    return showEntries(o->file, &o->text, field, o->json, o->words);
  };
}

}  // namespace cli
