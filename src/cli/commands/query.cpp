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
#include "formats/json.h"

namespace cli {

namespace {

struct QueryOptions {
  std::string file;
  std::vector<std::string> text;  // the words, as one argument or several
  bool json = false;
};

// The first line and each answer on stdout, "No matches found!" included, so
// that the mail client shows it and nothing paints over its screen.
int query(const QueryOptions& o) {
  const std::vector<IndexEntry> entries = loadIndex(o.file, Use::Read);
  std::vector<std::string> words;
  try {
    std::string text;
    for (const std::string& part : o.text) text += (text.empty() ? "" : " ") + part;
    words = searchWords(text);
  } catch (const Failure& f) {
    if (f.code != EXIT_NOTHING) throw;  // a character no entry holds: no match
  }
  std::string lines;
  std::vector<IndexEntry> found;
  std::vector<std::int32_t> numbers;
  for (std::size_t i = 0; i < entries.size() && !words.empty(); ++i) {
    const IndexEntry& e = entries[i];
    if (isDeleted(e) || !wordsFound(e, words, "")) continue;
    found.push_back(e);
    numbers.push_back(static_cast<std::int32_t>(i + 1));
    lines += tabFree(formats::outsideText(entryAddress(e))) + '\t' +
             tabFree(formats::outsideName(e)) + '\t' + tabFree(formats::outsideText(entryWhat(e))) +
             '\n';
  }
  if (o.json) {
    out(formats::entriesJson(found, numbers));
  } else if (found.empty()) {
    out("No matches found!\n");
  } else {
    out("linkdex-cli: " + std::to_string(found.size()) +
        (found.size() == 1 ? " entry" : " entries") + " in " + shownName(o.file) + "\n" + lines);
  }
  return found.empty() ? EXIT_NOTHING : EXIT_DONE;
}

}  // namespace

Run setupQuery(CLI::App& command) {
  auto o = std::make_shared<QueryOptions>();
  command.description(
      "An address query for a mail client (mutt's query_command): a first line of "
      "text on stdout (\"No matches found!\" when nothing matches), then "
      "address<TAB>name<TAB>what for each entry that holds every word of TEXT in its "
      "name, address or What?, letter case ignored; deleted entries are left out. Exit 1 "
      "when nothing matches.");
  addIndexFile(command, o->file, "IDX file of e-mail addresses");
  addSearchText(command, o->text, "search text: one or more words");
  command.add_flag("--json", o->json,
                   "A JSON array of the entries found: number, name, address, what, deleted");
  return [o] { return query(*o); };
}

}  // namespace cli
