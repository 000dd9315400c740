// import: bookmarks or addresses from an outside file or a browser's profile,
// by the field rule (lenient, or strict with --strict), duplicates skipped;
// every address is stored exactly or written to the rejects file.
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/commands/options.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/input.h"
#include "cli/output.h"
#include "core/atomic_file.h"
#include "core/duplicate_set.h"
#include "core/entry_rules.h"
#include "core/file_error.h"
#include "formats/chromium_bookmarks.h"
#include "formats/fields.h"
#include "formats/firefox_places.h"
#include "formats/input_shape.h"
#include "formats/json.h"
#include "formats/tidy.h"

namespace cli {

namespace {

// Reads items from a file or browser profile, turns each into an index entry and adds the new ones
// to the output index. readSource picks the reader; import then locks and loads the output and
// takes each item through trimming, tidying, the field rule and the duplicate check. Writing comes
// last, the rejects before the index, so a refusal thrown earlier leaves both files alone. Summary
// gathers counts and messages on the way and renders them for stderr and, with --json, for stdout.
struct ImportOptions {
  std::string format, from, profile, input, output, kind, rejects;
  bool strict = false, backup = false, tidy = false, json = false;
};

// A refusal of the whole import: nothing is written.
Failure refusal(const std::string& why) { return Failure{EXIT_ERROR, why + "; nothing imported"}; }

struct Source {
  std::string name;    // the file read, for the messages
  std::string format;  // html, csv, vcard or json: what the rejects are written as
  // Besides the items this carries the reader's skipped and left-out lines, and whether the items
  // are addresses, which helps import choose the kind of index.
  formats::Parsed parsed;
};

// The items of the input the options name, the format told from its content
// and checked against --format.
Source readSource(const ImportOptions& o) {
  Source source;
  if (!o.from.empty()) {
    if (!o.input.empty()) throw Failure{EXIT_ERROR, "give either INPUT or --from, not both"};
    if (!o.format.empty()) throw Failure{EXIT_ERROR, "--format is for INPUT; --from names its own"};
    // Stands for both browsers: Chromium's Bookmarks file is JSON, yet its rejected entries are
    // handled as html too.
    source.format = "html";
    if (o.from == "firefox") {
      // --profile replaces only the folder, the file name being fixed: /p gives /p/places.sqlite.
      source.name =
          (o.profile.empty() ? formats::defaultFirefoxProfile() : o.profile) + "/places.sqlite";
      // This reader takes the path, since the source is a database; the Chromium parser below gets
      // the bytes already read.
      source.parsed = formats::readFirefoxPlaces(source.name);
      return source;
    }
    source.name =
        (o.profile.empty() ? formats::defaultChromiumProfile() : o.profile) + "/Bookmarks";
    source.parsed = formats::parseChromiumBookmarks(readInput(source.name));
    return source;
  }
  if (o.input.empty()) throw Failure{EXIT_ERROR, "give INPUT, or --from"};
  source.name = o.input;
  const std::string bytes = readInput(o.input);
  formats::Shape shape = formats::shapeOf(bytes);
  // Taken before shape may be overridden below. It matters only when no --format was given, where
  // an empty name means that no reader fits the content.
  const std::string told = formats::formatOf(shape);
  // A CSV header that names no column we know is for the reader to refuse.
  if (o.format == "csv" && shape == formats::Shape::Text) shape = formats::Shape::Csv;
  // Compares with the shape after the override, so plain text passes with --format csv but is
  // refused with --format html.
  if (!o.format.empty() && o.format != formats::formatOf(shape)) {
    throw refusal(o.input + " looks like " + formats::shapeName(shape, bytes) + ", not " +
                  o.format);
  }
  if (o.format.empty() && told.empty()) {
    throw refusal(o.input + " is " + formats::shapeName(shape, bytes) +
                  ", none of the formats import reads (bookmark HTML, CSV, vCard, bookmark JSON)");
  }
  source.format = formats::formatOf(shape);
  source.parsed = formats::parseShaped(shape, bytes, static_cast<std::size_t>(MAX_INPUT_BYTES));
  return source;
}

// web.idx -> web.rejects.html: beside the output, in the input's own format.
// An earlier import's rejects file is kept: the next free web.rejects-2.html,
// -3 ... is taken instead.
std::string rejectsPath(const ImportOptions& o, const std::string& format) {
  // A path given with --rejects is used as it stands, without the search for a free name below.
  if (!o.rejects.empty()) return o.rejects;
  std::string base = o.output;
  const std::size_t slash = base.rfind('/');
  const std::size_t dot = base.rfind('.');
  // After a slash, a dot starts an extension only past the first character of the file name. So
  // dir/web.idx becomes dir/web, while dir/.idx and my.dir/web stay whole.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.resize(dot);
  // A json source has no extension of its own here and takes html.
  const std::string extension = format == "vcard" ? "vcf" : format == "csv" ? "csv" : "html";
  std::string path = base + ".rejects." + extension;
  struct stat taken {};
  // lstat also sees a symbolic link whose target is gone, so such a name counts as taken. With
  // web.rejects.html and web.rejects-2.html present, the loop stops at web.rejects-3.html.
  for (int n = 2; ::lstat(path.c_str(), &taken) == 0; ++n) {
    path = base + ".rejects-" + std::to_string(n) + "." + extension;
  }
  return path;
}

// Whether two paths name one file (or, for a file not made yet, one path).
bool sameFile(const std::string& a, const std::string& b) {
  struct stat x {
  }, y{};
  // Device and inode together identify a file, so web.idx and ./web.idx, or two hard links, are
  // recognised as one. Both calls must succeed; otherwise only the texts of the paths are
  // compared.
  if (::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0) {
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
  }
  return a == b;
}

// Only exactly one takes the singular: 0 entries, 1 entry, 2 entries.
std::string plural(std::size_t n, const std::string& one, const std::string& many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// An entry whose address the index cannot hold: where it was read, and why.
struct Rejected {
  std::string where, address, why;
};

// What an import did, said once: as the summary line on stderr and as JSON.
struct Summary {
  std::string source, output, rejects;
  // imported stays 0 until the end, when it is set from the growth of the entry list; the other
  // two are counted item by item.
  std::size_t imported = 0, duplicates = 0, tidied = 0;
  bool tidy = false;
  // Both start as copies of the reader's lists; skipped then grows by the items that turn out to
  // have no address.
  std::vector<std::string> skipped, leftOut;
  // Runs in step with import's local list of rejected items: this one holds the reasons to report,
  // that one the items to write.
  std::vector<Rejected> rejected;
  // In lenient mode this covers just the entries added. In strict mode it covers each item put to
  // the field rule, duplicates included.
  formats::Notes notes;

  // The reports of the field changes of one kind.
  std::vector<std::string> changes(formats::ChangeKind kind) const {
    std::vector<std::string> texts;
    for (const formats::Change& c : notes.lines) {
      if (c.kind == kind) texts.push_back(c.text);
    }
    return texts;
  }

  std::string line() const {
    // Two new entries and one duplicate read as: in.html: 2 entries imported into web.idx, 1
    // duplicate skipped, 0 items skipped, 0 fields changed. These counts appear even when zero,
    // unlike the Latin and rejected parts below.
    std::string text = source + ": " + plural(imported, "entry", "entries") + " imported into " +
                       output + ", " + plural(duplicates, "duplicate", "duplicates") +
                       " skipped, " + plural(skipped.size(), "item", "items") + " skipped, " +
                       plural(static_cast<std::size_t>(notes.changedFields), "field", "fields") +
                       " changed";
    if (notes.latinFields > 0) {
      text += " (" + plural(static_cast<std::size_t>(notes.latinFields), "field", "fields") +
              " written in Latin letters)";
    }
    if (!rejected.empty()) {
      text += ", " + plural(rejected.size(), "address", "addresses") +
              " the index cannot hold written to " + rejects;
    }
    // Depends on the option and not on the count, so a --tidy run that changed nothing still
    // reports 0 addresses.
    if (tidy) text += ", " + plural(tidied, "address", "addresses") + " shortened by --tidy";
    for (const std::string& left : leftOut) text += "; " + left;
    return text;
  }

  std::string json() const {
    // The ordered type keeps keys in the order they are inserted, so the output follows the order
    // written here.
    nlohmann::ordered_json refused = nlohmann::ordered_json::array();
    for (const Rejected& r : rejected) {
      refused.push_back({{"where", r.where}, {"address", r.address}, {"why", r.why}});
    }
    // The same keys are present on each run; rejects is an empty string when no entry was
    // rejected.
    return formats::jsonText({{"source", source},
                              {"output", output},
                              {"imported", imported},
                              {"duplicates", duplicates},
                              {"skipped", skipped},
                              {"changed_fields", notes.changedFields},
                              {"latin_fields", notes.latinFields},
                              {"rejected", refused},
                              {"rejects", rejects},
                              {"tidied", tidied},
                              {"left_out", leftOut},
                              {"cut", changes(formats::ChangeKind::Cut)},
                              {"transliterated", changes(formats::ChangeKind::Latin)},
                              {"changed", changes(formats::ChangeKind::Changed)}});
  }
};

// Returns EXIT_NOTHING only when the input holds no items; a run that finds nothing but duplicates
// still ends in EXIT_DONE. Refusals leave as a thrown Failure.
int import(const ImportOptions& o) {
  const Source source = readSource(o);
  const formats::Parsed& parsed = source.parsed;
  // The input's own content is passed as the last hint: addresses suggest Email, anything else
  // Web. The kind has to be settled first, because tidying, the field rule and the duplicate set
  // all depend on it.
  const IndexKind kind =
      kindFor(o.output, o.kind, parsed.addresses ? IndexKind::Email : IndexKind::Web);
  // Leaves before the output is locked or loaded, so an empty input neither changes nor creates
  // it. What the reader skipped is still reported.
  if (parsed.items.empty()) {
    for (const std::string& line : parsed.skipped) note(line + ", skipped");
    note(source.name + ": no entry found; nothing written");
    return EXIT_NOTHING;
  }
  // The lock object lives until the function returns, so it spans both the load and the save.
  // Taking it after the load would let another run that uses the lock change the index in between,
  // and saving would lose that change.
  const IndexLock lock = lockForChange(o.output, Missing::IsNew);
  std::vector<IndexEntry> entries = loadIndex(o.output, Use::Rewrite, true);
  // Entries from this position on are the ones this run adds.
  const std::size_t before = entries.size();
  DuplicateSet known(kind);
  // Seeding the set with the stored entries makes an item already in the index a duplicate. The
  // loop inserts each new entry as well, so repeats within the input are caught too.
  for (const IndexEntry& e : entries) known.insert(e);
  Summary summary;
  summary.source = source.name;
  summary.output = o.output;
  summary.tidy = o.tidy;
  summary.skipped = parsed.skipped;
  summary.leftOut = parsed.leftOut;
  formats::Notes& notes = summary.notes;
  const formats::FieldMode mode =
      o.strict ? formats::FieldMode::Strict : formats::FieldMode::Lenient;
  std::vector<formats::Imported> rejected;
  for (const formats::Imported& read : parsed.items) {
    // Works on a trimmed copy and leaves read as it came, because a rejected item is built from it
    // again.
    formats::Imported item = formats::trimmedItem(read);
    // Must come before the empty name is filled in, and judges the address after trimming.
    if (item.address.empty()) {
      summary.skipped.push_back(item.where + ": no address (an entry needs one)");
      continue;
    }
    bool tidied = false;
    // With an Email index --tidy has no effect on the addresses.
    if (o.tidy && kind == IndexKind::Web) {
      std::string tidy = formats::tidyAddress(item.address);
      // Counted only when the text really changes, but before the entry is judged, so the total
      // can include items that end up as duplicates or rejects.
      if (tidy != item.address) {
        ++summary.tidied;
        tidied = true;
        // Replaced before the name is filled in, so an untitled link is named by its shortened
        // address.
        item.address = std::move(tidy);
      }
    }
    // As browsers show an untitled link, and mail clients an unnamed address.
    if (item.name.empty()) item.name = item.address;
    // The changes count for the entries written (and for --strict's refusal).
    formats::Notes made;
    // Each item gets its own notes, so those of a duplicate or a rejected item can be dropped in
    // lenient mode.
    const formats::Kept kept = formats::keptEntry(item, kind, mode, made);
    // Strict mode adds the notes before the duplicate check, so a field that would change in a
    // duplicate also refuses the import.
    if (mode == formats::FieldMode::Strict) notes.add(made);
    if (!kept.entry) {
      if (mode == formats::FieldMode::Lenient) {
        rejected.push_back(formats::trimmedItem(read));
        // This copy was made afresh from read, so an empty name is filled again, here with the
        // address before tidying.
        if (rejected.back().name.empty()) rejected.back().name = rejected.back().address;
        // The reason is about the address tidied; the rejects file keeps the one read.
        summary.rejected.push_back(
            {item.where, rejected.back().address,
             kept.rejected + (tidied ? ", even without its tracking parameters" : "")});
      }
      continue;
    }
    // Compares the entry in the form the index would hold, after the field rule has been applied,
    // and not the item as read.
    if (known.contains(*kept.entry)) {
      ++summary.duplicates;
      continue;
    }
    if (mode != formats::FieldMode::Strict) notes.add(made);
    known.insert(*kept.entry);
    entries.push_back(*kept.entry);
  }
  // Reported ahead of the refusals below, so a refused --strict run still names each change that
  // caused it.
  for (const formats::Change& line : notes.lines) note(line.text);
  for (const std::string& line : summary.skipped) note(line + ", skipped");
  if (o.strict && notes.changedFields > 0) {
    throw refusal(plural(static_cast<std::size_t>(notes.changedFields), "field", "fields") +
                  " would change (--strict)");
  }
  // Counts the old entries together with the new ones. A total of exactly INDEX_SLOTS is accepted,
  // one more is refused.
  if (entries.size() > static_cast<std::size_t>(INDEX_SLOTS)) {
    throw refusal(std::to_string(entries.size()) + " entries would exceed the " +
                  std::to_string(INDEX_SLOTS) + " an index holds");
  }
  // The rejects first: when they cannot be written, the index is not either.
  if (!rejected.empty()) {
    summary.rejects = rejectsPath(o, source.format);
    // A path from --rejects was not checked for being free, so it may name the input or the index
    // itself, and writing the rejects there would lose that file's content.
    for (const std::string& other : {source.name, o.output}) {
      if (sameFile(summary.rejects, other)) {
        throw refusal("the rejects file " + summary.rejects + " would replace " + other +
                      "; give --rejects another file");
      }
    }
    for (const Rejected& r : summary.rejected) {
      note(r.where + ": address: " + r.why + "; written to " + summary.rejects);
    }
    const Status written =
        replaceFile(summary.rejects, formats::itemsText(source.format, rejected));
    if (!written) {
      throw Failure{EXIT_ERROR, errorText(written.error()) +
                                    "; the rejected entries could not be kept, " + o.output +
                                    " is as it was"};
    }
  }
  // An index nothing is added to is left as it is (or not made at all).
  summary.imported = entries.size() - before;
  // With 10 entries before and 12 now, imported is 2 and the index is saved. With 10 and 10 it is
  // not written, even if a rejects file was.
  if (summary.imported > 0) saveIndex(o.output, entries, o.backup);
  note(summary.line());
  // The notes go to stderr, so stdout holds nothing but the JSON and can be piped.
  if (o.json) out(summary.json());
  return EXIT_DONE;
}

}  // namespace

Run setupImport(CLI::App& command) {
  // The parser binds to the fields of this object and the returned closure shares ownership, so
  // they stay valid after setupImport returns.
  auto o = std::make_shared<ImportOptions>();
  command.description(
      "Read bookmarks or addresses into -o FILE (added after its entries when it exists). The "
      "format is told from the content: bookmark HTML (link text to name, HREF to address, "
      "folder path, [tags] and description to What?); CSV with a header (name, address, what; "
      "url, title, note, tags, folder; the contact layouts of address books, one entry per "
      "e-mail column, the name from first, middle and last name when there is none; ',' ';' or "
      "tab); vCard 2.1/3.0/4.0 (FN or N, one entry per EMAIL, NOTE; quoted-printable, CHARSET, "
      "UTF-16); a bookmark backup (JSON or jsonlz4) or a browser's Bookmarks JSON. --from reads "
      "a browser profile directly. An address is stored exactly (a Web address with characters "
      "Windows-1252 cannot hold: in the form browsers use) or not at all: an entry whose address "
      "the index cannot hold goes to the rejects file, in the input's own format. In a name or "
      "What?, a line break or control character is stored as a space, a character that cannot be "
      "held in its nearest Latin letters, and a field too long is cut; each is reported. "
      "Duplicates by add's "
      "rule are skipped and counted; the file is written atomically or not at all. Exit 1 when "
      "the input holds no entry (nothing written), 2 when it is not the format named.");
  command.add_option("INPUT", o->input, "The file to import, - for stdin");
  choiceOption(command, "--format", o->format,
               "html, csv, vcard or json; default: told from the content, which must agree when "
               "it is given",
               {"html", "csv", "vcard", "json"});
  choiceOption(command, "--from", o->from,
               "firefox (places.sqlite and its write-ahead log, read from a private copy) or "
               "chromium (Bookmarks JSON, Chromium's or Chrome's)",
               {"firefox", "chromium"});
  command.add_option("--profile", o->profile,
                     "The profile folder; default: from ~/.mozilla/firefox/profiles.ini, or "
                     "~/.config/chromium/Default (then ~/.config/google-chrome/Default)");
  command.add_option("-o,--output", o->output, "IDX file written")->required();
  command.add_option("--rejects", o->rejects,
                     "Where the entries whose address the index cannot hold are written; "
                     "default: beside the output (web.idx: web.rejects.html, .csv or .vcf)");
  command.add_flag("--tidy", o->tidy,
                   "Remove tracking parameters (utm_*, fbclid, gclid, mc_cid, mc_eid, igshid "
                   "and the like) from Web addresses first");
  kindOption(command, o->kind, "the file name holds \"mail\" or the input holds contacts");
  command.add_flag("--strict", o->strict,
                   "Refuse, writing nothing, when any field would be changed or cut or any "
                   "address rejected (add's rule)");
  backupOption(command, o->backup);
  command.add_flag("--json", o->json,
                   "The summary as JSON on stdout: source, output, imported, duplicates, "
                   "skipped (each item and why), rejected (each entry, its address and why), "
                   "and the fields cut, transliterated and otherwise changed");
  return [o] { return import(*o); };
}

}  // namespace cli
