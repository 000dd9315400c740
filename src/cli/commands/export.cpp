// export: the index to stdout in one of the outside formats.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "formats/bookmark_html.h"
#include "formats/csv.h"
#include "formats/json.h"
#include "formats/vcard.h"

namespace cli {

namespace {

// Loads an index for reading, turns its entries into one text with the formatter that --format
// picks, and prints it. The options sit in a shared object: setupExport binds its fields to the
// parser, and the returned Run reads them later, once parsing has filled them.
struct ExportOptions {
  std::string file, format;
};

int exportFile(const ExportOptions& o) {
  const std::vector<IndexEntry> entries = loadIndex(o.file, Use::Read);
  std::int32_t deleted = 0;
  for (const IndexEntry& e : entries) deleted += isDeleted(e) ? 1 : 0;
  if (o.format == "html") {
    out(formats::bookmarkHtml(entries));
  } else if (o.format == "csv") {
    out(formats::csvText(entries));
  } else if (o.format == "vcard") {
    out(formats::vcardText(entries));
  } else {
    out(formats::entriesJson(entries, {}));
    // JSON, the remaining choice, keeps the deleted entries, so with 3 of them the count falls
    // back to 0 and no note says they were left out.
    deleted = 0;
  }
  if (deleted > 0) note(std::to_string(deleted) + " deleted entries left out");
  return EXIT_DONE;
}

}  // namespace

Run setupExport(CLI::App& command) {
  auto o = std::make_shared<ExportOptions>();
  command.description(
      "Write the index to stdout: html (bookmark HTML that browsers import), csv "
      "(RFC 4180, header name,address,what), vcard (vCard 4.0: FN, EMAIL, NOTE) or "
      "json (as list --json). Deleted entries are left out, except in json.");
  addIndexFile(command, o->file);
  addChoice(command, "--format", o->format, "html, csv, vcard or json",
            {"html", "csv", "vcard", "json"})
      ->required();
  return [o] { return exportFile(*o); };
}

}  // namespace cli
