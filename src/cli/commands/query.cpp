// query: an address query for a mail client, address<TAB>name<TAB>what lines.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "cli/search.h"
#include "core/match.h"
#include "formats/fields.h"

namespace cli {

namespace {

struct QueryOptions {
  std::string file, text;
};

int query(const QueryOptions& o) {
  const std::vector<IndexEntry> entries = loadIndex(o.file, Use::Read);
  const std::string key = searchKey(o.text);
  std::string lines;
  std::size_t matches = 0;
  for (const IndexEntry& e : entries) {
    if (isDeleted(e)) continue;
    if (!entryMatches(e, SearchField::Name, key) && !entryMatches(e, SearchField::Address, key) &&
        !entryMatches(e, SearchField::What, key)) {
      continue;
    }
    ++matches;
    lines += tabFree(formats::outsideText(entryAddress(e))) + '\t' +
             tabFree(formats::outsideName(e)) + '\t' + tabFree(formats::outsideText(entryWhat(e))) +
             '\n';
  }
  if (matches == 0) {
    note("No matches found!");
    return EXIT_NOTHING;
  }
  out("linkdex-cli: " + std::to_string(matches) + (matches == 1 ? " entry" : " entries") + " in " +
      shownName(o.file) + "\n" + lines);
  return EXIT_DONE;
}

}  // namespace

Run setupQuery(CLI::App& command) {
  auto o = std::make_shared<QueryOptions>();
  command.description(
      "An address query for a mail client (mutt's query_command): a first line of "
      "text, then address<TAB>name<TAB>what for each entry whose name, address or "
      "What? holds TEXT, letter case ignored. Exit 1 when nothing matches.");
  command.add_option("FILE", o->file, "IDX file of e-mail addresses")->required();
  command.add_option("TEXT", o->text, "search text")->required();
  return [o] { return query(*o); };
}

}  // namespace cli
