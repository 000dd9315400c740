// import: bookmarks or addresses from an outside file or a browser's profile,
// by the field rule (lenient, or strict with --strict), duplicates skipped.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/input.h"
#include "cli/output.h"
#include "core/duplicate_set.h"
#include "core/entry_rules.h"
#include "formats/bookmark_html.h"
#include "formats/chromium_bookmarks.h"
#include "formats/csv.h"
#include "formats/fields.h"
#include "formats/firefox_places.h"
#include "formats/json.h"
#include "formats/vcard.h"

namespace cli {

namespace {

struct ImportOptions {
  std::string format, from, profile, input, output, kind;
  bool strict = false, backup = false, json = false;
};

// What an import did: the one summary its line on stderr and its JSON come from.
struct ImportSummary {
  std::string source, output;
  std::size_t imported = 0, duplicates = 0;
  std::vector<std::string> skipped;  // each item not taken, where and why
  std::vector<std::string> changes;  // each field changed, where and how
  int changedFields = 0;

  std::string line() const {
    return source + ": " + std::to_string(imported) + " entries imported into " + output + ", " +
           std::to_string(duplicates) + " duplicates skipped, " + std::to_string(skipped.size()) +
           " items skipped, " + std::to_string(changedFields) + " fields changed";
  }
  std::string json() const {
    return formats::jsonText({{"source", source},
                              {"output", output},
                              {"imported", imported},
                              {"duplicates", duplicates},
                              {"skipped", skipped},
                              {"changed_fields", changedFields},
                              {"changes", changes}});
  }
};

// The items of the input the options name, and the name of where they came from.
formats::Parsed readItems(const ImportOptions& o, std::string& source) {
  if (!o.from.empty()) {
    if (!o.input.empty()) throw Failure{EXIT_ERROR, "give either INPUT or --from, not both"};
    if (o.from == "firefox") {
      source =
          (o.profile.empty() ? formats::defaultFirefoxProfile() : o.profile) + "/places.sqlite";
      return formats::readFirefoxPlaces(source);
    }
    source = (o.profile.empty() ? formats::defaultChromiumProfile() : o.profile) + "/Bookmarks";
    return formats::parseChromiumBookmarks(readInput(source));
  }
  if (o.input.empty() || o.format.empty()) {
    throw Failure{EXIT_ERROR, "give --format and INPUT, or --from"};
  }
  source = o.input;
  const std::string text = readInput(o.input);
  if (o.format == "html") return formats::parseBookmarkHtml(text);
  if (o.format == "csv") return formats::parseCsv(text);
  return formats::parseVcard(text);
}

int import(const ImportOptions& o) {
  std::string source;
  const formats::Parsed parsed = readItems(o, source);
  const IndexKind kind =
      kindFor(o.output, o.kind, o.format == "vcard" ? IndexKind::Email : IndexKind::Web);
  const IndexLock lock = lockForChange(o.output, Missing::IsNew);
  std::vector<IndexEntry> entries = loadIndex(o.output, Use::Rewrite, true);
  const std::size_t before = entries.size();
  DuplicateSet known(kind);
  for (const IndexEntry& e : entries) known.insert(e);
  formats::Notes notes;
  const formats::FieldMode mode =
      o.strict ? formats::FieldMode::Strict : formats::FieldMode::Lenient;
  std::vector<std::string> skipped = parsed.skipped;
  std::size_t duplicates = 0;
  for (const formats::Imported& item : parsed.items) {
    const IndexEntry entry = formats::importedEntry(item, mode, notes);
    if (trimSpaces(entryName(entry)).empty() || trimSpaces(entryAddress(entry)).empty()) {
      skipped.push_back(item.where + ": no " +
                        (trimSpaces(entryName(entry)).empty() ? "name" : "address") +
                        " (an entry needs both)");
      continue;
    }
    if (known.contains(entry)) {
      ++duplicates;
      continue;
    }
    known.insert(entry);
    entries.push_back(entry);
  }
  for (const std::string& line : notes.lines) note(line);
  for (const std::string& line : skipped) note(line + ", skipped");
  if (o.strict && notes.changedFields > 0) {
    throw Failure{EXIT_ERROR, std::to_string(notes.changedFields) +
                                  " fields would change (--strict); nothing imported"};
  }
  if (entries.size() > static_cast<std::size_t>(INDEX_SLOTS)) {
    throw Failure{EXIT_ERROR, std::to_string(entries.size()) + " entries would exceed the " +
                                  std::to_string(INDEX_SLOTS) +
                                  " an index holds; nothing imported"};
  }
  saveIndex(o.output, entries, o.backup);
  const ImportSummary summary{source,  o.output,    entries.size() - before, duplicates,
                              skipped, notes.lines, notes.changedFields};
  note(summary.line());
  if (o.json) out(summary.json());
  return EXIT_DONE;
}

}  // namespace

Run setupImport(CLI::App& command) {
  auto o = std::make_shared<ImportOptions>();
  command.description(
      "Read bookmarks or addresses into -o FILE (added after its entries when it exists). "
      "Bookmark HTML: link text to name, HREF to address, description or folder path to What?. "
      "CSV: header naming name, address (and what). vCard 3.0/4.0: FN, one entry per EMAIL, "
      "NOTE. --from reads a browser profile directly. Fields become Windows-1252: every line "
      "break or control character (stored as a space), every character that cannot be held "
      "(stored as '?') and every field cut to its width is reported; duplicates by add's rule "
      "are skipped and counted; the file is written atomically or not at all.");
  command.add_option("INPUT", o->input, "The file to import, - for stdin");
  command.add_option("--format", o->format, "html, csv or vcard")
      ->check(CLI::IsMember({"html", "csv", "vcard"}));
  command
      .add_option("--from", o->from,
                  "firefox (places.sqlite, read-only and immutable) or chromium "
                  "(Bookmarks JSON, Chromium's or Chrome's)")
      ->check(CLI::IsMember({"firefox", "chromium"}));
  command.add_option("--profile", o->profile,
                     "The profile folder; default: from ~/.mozilla/firefox/profiles.ini, or "
                     "~/.config/chromium/Default (then ~/.config/google-chrome/Default)");
  command.add_option("-o,--output", o->output, "IDX file written")->required();
  command
      .add_option("--kind", o->kind,
                  "The duplicate rule; default: email when the file name holds \"mail\" "
                  "or for vcard, else web")
      ->check(CLI::IsMember({"web", "email"}));
  command.add_flag("--strict", o->strict,
                   "Refuse, writing nothing, when any field would be changed or cut (add's rule)");
  command.add_flag("--backup", o->backup, "Move the old file to its .bak name first");
  command.add_flag("--json", o->json,
                   "The summary as JSON on stdout: source, output, imported, duplicates, "
                   "skipped (each item and why), changed_fields, changes (each field changed)");
  return [o] { return import(*o); };
}

}  // namespace cli
