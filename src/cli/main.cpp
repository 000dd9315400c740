// linkdex-cli: the two indexes from the shell. Data goes to stdout, messages
// to stderr; exit 0 when all went well, 1 on a finding or a refusal, 2 on bad
// usage.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "cli/browsers.h"
#include "cli/check.h"
#include "cli/fields.h"
#include "cli/formats.h"
#include "cli/index_file.h"
#include "cli/merge_command.h"
#include "core/ansi.h"
#include "core/duplicate_set.h"
#include "core/entry_rules.h"
#include "core/file_error.h"
#include "core/idx_check.h"
#include "core/listing.h"
#include "core/match.h"
#include "core/sort.h"

extern char** environ;

namespace cli {
namespace {

// Files read from outside are refused beyond this size.
constexpr std::int64_t MAX_INPUT_BYTES = 256LL * 1024 * 1024;

void note(const std::string& text) { std::fprintf(stderr, "linkdex-cli: %s\n", text.c_str()); }

void out(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    throw Failure{EXIT_FINDING, std::string("cannot write the output: ") + std::strerror(errno)};
  }
}

std::string readInput(const std::string& path) {
  std::ifstream in;
  std::istream* stream = &std::cin;
  if (path != "-") {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      throw Failure{EXIT_FINDING, "Cannot open " + path + ": " + std::strerror(errno)};
    }
    if (!S_ISREG(info.st_mode)) throw Failure{EXIT_FINDING, "Cannot open " + path + ": not a file"};
    if (info.st_size > MAX_INPUT_BYTES) {
      throw Failure{EXIT_FINDING, path + " is larger than " +
                                      std::to_string(MAX_INPUT_BYTES >> 20) +
                                      " MB; nothing imported"};
    }
    in.open(path, std::ios::binary);
    if (!in) throw Failure{EXIT_FINDING, "Cannot open " + path + ": " + std::strerror(errno)};
    stream = &in;
  }
  std::string bytes;
  char buffer[65536];
  while (stream->read(buffer, sizeof buffer) || stream->gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(stream->gcount()));
    if (static_cast<std::int64_t>(bytes.size()) > MAX_INPUT_BYTES) {
      throw Failure{EXIT_FINDING, "the input is larger than " +
                                      std::to_string(MAX_INPUT_BYTES >> 20) +
                                      " MB; nothing imported"};
    }
  }
  if (stream->bad()) throw Failure{EXIT_FINDING, "Cannot read " + path};
  return bytes;
}

// Text typed on the command line as entry bytes; nothing when it cannot be held.
std::optional<std::string> typedText(const std::string& utf8) { return utf8ToAnsi(utf8); }

std::string searchKey(const std::string& text) {
  if (text.empty()) throw Failure{EXIT_USAGE, "the search text is empty"};
  const std::optional<std::string> key = typedText(text);
  if (!key)
    throw Failure{EXIT_FINDING,
                  "No matches found! (the search text holds a character no entry can)"};
  return foldText(*key);
}

SearchField fieldNamed(const std::string& name) {
  if (name == "address") return SearchField::Address;
  if (name == "what") return SearchField::What;
  return SearchField::Name;
}

std::string numberedLines(const std::vector<IndexEntry>& entries,
                          const std::vector<std::int32_t>& numbers) {
  std::string text;
  text.reserve(numbers.size() * (ENTRY_LENGTH + 8));
  for (const std::int32_t n : numbers) {
    text += ansiToUtf8(numberedLine(n, entries[static_cast<std::size_t>(n - 1)]));
    text += '\n';
  }
  return text;
}

// ---- verify ----

int verify(const std::vector<std::string>& files) {
  int code = EXIT_OK;
  for (const std::string& path : files) {
    IdxFile file;
    try {
      file = readIdxChecked(path, INDEX_SLOTS);
    } catch (const FileError& e) {
      note(e.description);
      code = EXIT_FINDING;
      continue;
    }
    if (file.check.problem == IdxProblem::None) {
      out(path + ": ok, " + std::to_string(file.check.entries) + " entries\n");
    } else {
      out(path + ": " + describeProblem(file.check) + "\n");
      code = EXIT_FINDING;
    }
  }
  return code;
}

// ---- list, find ----

int listOrFind(const std::string& path, const std::string* text, const std::string& fieldName,
               bool json) {
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  std::vector<std::int32_t> numbers;
  numbers.reserve(entries.size());
  if (text == nullptr) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      numbers.push_back(static_cast<std::int32_t>(i + 1));
    if (entries.empty()) note(shownName(path) + " is empty!");
  } else {
    const std::string key = searchKey(*text);
    const SearchField field = fieldNamed(fieldName);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entryMatches(entries[i], field, key)) numbers.push_back(static_cast<std::int32_t>(i + 1));
    }
  }
  if (json) {
    std::vector<IndexEntry> picked;
    for (const std::int32_t n : numbers) picked.push_back(entries[static_cast<std::size_t>(n - 1)]);
    out(entriesJson(picked, numbers));
  } else {
    out(numberedLines(entries, numbers));
  }
  if (text != nullptr && numbers.empty()) {
    note("No matches found!");
    return EXIT_FINDING;
  }
  return EXIT_OK;
}

// ---- add ----

int add(const std::string& path, const std::string& name, const std::string& address,
        const std::string& what, const std::string& kindOption, bool backup) {
  const IndexKind kind = kindFor(path, kindOption, IndexKind::Web);
  if (name.empty() || address.empty()) {
    throw Failure{EXIT_FINDING, "an entry needs a name and an address; nothing added"};
  }
  std::string fields[3];
  const std::string* typed[3] = {&name, &address, &what};
  const char* labels[3] = {"name", "address", "what"};
  const int widths[3] = {NAME_WIDTH, ADDRESS_WIDTH, WHAT_WIDTH};
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> bytes = typedText(*typed[i]);
    if (!bytes) {
      throw Failure{EXIT_FINDING, std::string("--") + labels[i] +
                                      " holds a character the index cannot hold; nothing added"};
    }
    for (const char c : *bytes) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        throw Failure{EXIT_FINDING, std::string("--") + labels[i] +
                                        " holds a line break or control character; nothing added"};
      }
    }
    if (bytes->size() > static_cast<std::size_t>(widths[i])) {
      throw Failure{EXIT_FINDING, std::string("--") + labels[i] + " has " +
                                      std::to_string(bytes->size()) +
                                      " characters, more than its " + std::to_string(widths[i]) +
                                      "; nothing added"};
    }
    fields[i] = *bytes;
  }
  if (static_cast<unsigned char>(fields[0].front()) == DELETED_MARK) {
    throw Failure{EXIT_FINDING,
                  "--name begins with the character that marks a deleted entry; nothing added"};
  }
  std::vector<IndexEntry> entries = loadIndex(path, Use::Rewrite, true);
  const IndexEntry entry = makeEntry(fields[0], fields[1], fields[2]);
  const std::int32_t duplicate =
      findDuplicate(kind, entry, entries, static_cast<std::int32_t>(entries.size()));
  if (duplicate >= 0) {
    throw Failure{EXIT_FINDING,
                  std::string(kind == IndexKind::Web ? "This WEB SITE already exists!"
                                                     : "This E-MAIL ADDRESS already exists!") +
                      " (item " + std::to_string(duplicate + 1) + ")"};
  }
  if (static_cast<std::int32_t>(entries.size()) >= INDEX_SLOTS) {
    throw Failure{EXIT_FINDING, shownName(path) + " is full (" + std::to_string(INDEX_SLOTS) +
                                    " entries); nothing added"};
  }
  entries.push_back(entry);
  saveIndex(path, entries, backup);
  note(shownName(path) + ": item " + std::to_string(entries.size()) + " added");
  return EXIT_OK;
}

// ---- sort ----

int sortFile(const std::string& path, const std::string& by, bool descending, bool backup) {
  std::vector<IndexEntry> entries = loadIndex(path, Use::Rewrite);
  if (entries.empty()) throw Failure{EXIT_FINDING, "Sort - No data in " + shownName(path)};
  if (entries.size() < 2) throw Failure{EXIT_FINDING, "Sort - Needs at least 2 items to SORT!"};
  const auto before = static_cast<std::int32_t>(entries.size());
  const std::int32_t count = removeDeleted(entries, before);
  if (count >= 2) {
    sortEntries(entries, count, by == "address" ? SORT_BY_ADDRESS : SORT_BY_NAME, descending);
  }
  entries.resize(static_cast<std::size_t>(count));
  saveIndex(path, entries, backup);
  note(shownName(path) + ": " + std::to_string(count) + " entries sorted by " + by +
       (before > count ? ", " + std::to_string(before - count) + " deleted entries removed" : ""));
  return EXIT_OK;
}

// ---- export ----

int exportFile(const std::string& path, const std::string& format) {
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  std::int32_t deleted = 0;
  for (const IndexEntry& e : entries) deleted += isDeleted(e) ? 1 : 0;
  if (format == "html") {
    out(bookmarkHtml(entries));
  } else if (format == "csv") {
    out(csvText(entries));
  } else if (format == "vcard") {
    out(vcardText(entries));
  } else {
    out(entriesJson(entries, {}));
    deleted = 0;
  }
  if (deleted > 0) note(std::to_string(deleted) + " deleted entries left out");
  return EXIT_OK;
}

// ---- import ----

struct ImportOptions {
  std::string format, from, profile, input, output, kind;
  bool strict = false, backup = false;
};

int import(const ImportOptions& o) {
  Parsed parsed;
  std::string source;
  if (!o.from.empty()) {
    if (!o.input.empty()) throw Failure{EXIT_USAGE, "give either INPUT or --from, not both"};
    if (o.from == "firefox") {
      const std::string profile = o.profile.empty() ? defaultFirefoxProfile() : o.profile;
      source = profile + "/places.sqlite";
      parsed = readFirefoxPlaces(source);
    } else {
      const std::string profile = o.profile.empty() ? defaultChromiumProfile() : o.profile;
      source = profile + "/Bookmarks";
      parsed = parseChromiumBookmarks(readInput(source));
    }
  } else {
    if (o.input.empty() || o.format.empty()) {
      throw Failure{EXIT_USAGE, "give --format and INPUT, or --from"};
    }
    source = o.input;
    const std::string text = readInput(o.input);
    if (o.format == "html") {
      parsed = parseBookmarkHtml(text);
    } else if (o.format == "csv") {
      parsed = parseCsv(text);
    } else {
      parsed = parseVcard(text);
    }
  }
  const IndexKind kind =
      kindFor(o.output, o.kind, o.format == "vcard" ? IndexKind::Email : IndexKind::Web);
  std::vector<IndexEntry> entries = loadIndex(o.output, Use::Rewrite, true);
  const std::size_t before = entries.size();
  DuplicateSet known(kind);
  for (const IndexEntry& e : entries) known.insert(e);
  Notes notes;
  std::vector<std::string> skipped = parsed.skipped;
  std::size_t duplicates = 0;
  for (const Imported& item : parsed.items) {
    const IndexEntry entry = importedEntry(item, notes);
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
    throw Failure{EXIT_FINDING, std::to_string(notes.changedFields) +
                                    " fields would change (--strict); nothing imported"};
  }
  if (entries.size() > static_cast<std::size_t>(INDEX_SLOTS)) {
    throw Failure{EXIT_FINDING, std::to_string(entries.size()) + " entries would exceed the " +
                                    std::to_string(INDEX_SLOTS) +
                                    " an index holds; nothing imported"};
  }
  saveIndex(o.output, entries, o.backup);
  note(source + ": " + std::to_string(entries.size() - before) + " entries imported into " +
       o.output + ", " + std::to_string(duplicates) + " duplicates skipped, " +
       std::to_string(skipped.size()) + " items skipped, " + std::to_string(notes.changedFields) +
       " fields changed");
  return EXIT_OK;
}

// ---- query ----

std::string tabFree(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

int query(const std::string& path, const std::string& text) {
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  const std::string key = searchKey(text);
  std::string lines;
  std::size_t matches = 0;
  for (const IndexEntry& e : entries) {
    if (isDeleted(e)) continue;
    if (!entryMatches(e, SearchField::Name, key) && !entryMatches(e, SearchField::Address, key) &&
        !entryMatches(e, SearchField::What, key)) {
      continue;
    }
    ++matches;
    lines += tabFree(outsideText(entryAddress(e))) + '\t' + tabFree(outsideName(e)) + '\t' +
             tabFree(outsideText(entryWhat(e))) + '\n';
  }
  if (matches == 0) {
    note("No matches found!");
    return EXIT_FINDING;
  }
  out("linkdex-cli: " + std::to_string(matches) + (matches == 1 ? " entry" : " entries") + " in " +
      shownName(path) + "\n" + lines);
  return EXIT_OK;
}

// ---- open ----

bool hasScheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))) {
      return false;
    }
  }
  return true;
}

int openItem(const std::string& path, std::int64_t number, const std::string& kindOption) {
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  if (number < 1 || number > static_cast<std::int64_t>(entries.size())) {
    throw Failure{EXIT_FINDING, "no item " + std::to_string(number) + " in " + shownName(path) +
                                    " (it holds " + std::to_string(entries.size()) + ")"};
  }
  const IndexEntry& entry = entries[static_cast<std::size_t>(number - 1)];
  std::string address = tabFree(outsideText(trimSpaces(entryAddress(entry))));
  if (address.empty())
    throw Failure{EXIT_FINDING, "item " + std::to_string(number) + " has no address"};
  const IndexKind kind = kindFor(path, kindOption, IndexKind::Web);
  // A bare address gets its scheme, so it is never taken for a file or an option.
  if (kind == IndexKind::Email) {
    if (foldText(address).rfind("mailto:", 0) != 0) address = "mailto:" + address;
  } else if (!hasScheme(address)) {
    address = "http://" + address;
  }
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0)
    throw Failure{EXIT_FINDING, std::string("cannot run xdg-open: ") + std::strerror(rc)};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw Failure{EXIT_FINDING, std::string("xdg-open: ") + std::strerror(errno)};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw Failure{EXIT_FINDING, "xdg-open could not open " + address};
  }
  return EXIT_OK;
}

// ---- check ----

int check(const std::string& path, const CheckOptions& options, bool json) {
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  const std::vector<LinkResult> results = checkLinks(entries, options);
  std::size_t dead = 0, moved = 0;
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  std::string text;
  for (const LinkResult& r : results) {
    if (!r.dead && !r.moved) continue;
    dead += r.dead ? 1 : 0;
    moved += r.moved ? 1 : 0;
    const std::string status = !r.error.empty() ? r.error : std::to_string(r.status);
    if (json) {
      nlohmann::ordered_json o = {{"number", r.number},
                                  {"address", r.address},
                                  {"result", r.dead ? "dead" : "moved"},
                                  {"status", r.status},
                                  {"final_status", r.finalStatus},
                                  {"final_address", r.finalAddress}};
      if (!r.error.empty()) o["error"] = r.error;
      array.push_back(o);
    } else {
      text += numberedLine(r.number, "") + (r.dead ? "dead " : "moved ") + status + " " +
              r.address + (r.finalAddress != r.address ? " -> " + r.finalAddress : "") + "\n";
    }
  }
  out(json ? array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n"
           : text);
  note(std::to_string(results.size()) + " links checked: " + std::to_string(dead) + " dead, " +
       std::to_string(moved) + " moved");
  return dead > 0 ? EXIT_FINDING : EXIT_OK;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  using namespace cli;
  CLI::App app{
      "linkdex-cli: the LinkDex indexes (IDX files of 240-byte records) from the shell.\n"
      "Data goes to stdout, messages to stderr. Exit codes: 0 ok, 1 a finding or a "
      "refusal, 2 bad usage.",
      "linkdex-cli"};
  app.set_version_flag("--version", "linkdex-cli 3.3");
  app.require_subcommand(1);
  app.fallthrough(false);

  std::vector<std::string> verifyFiles;
  auto* verifyCmd = app.add_subcommand(
      "verify",
      "Read each FILE by the program's rules: \"FILE: ok, N entries\", or the first bad "
      "line with its number and why. Exit 1 when any file is bad.");
  verifyCmd->add_option("FILE", verifyFiles, "IDX files")->required();

  std::string file, text, field = "name", kindOption;
  bool json = false, backup = false;
  auto* listCmd = app.add_subcommand(
      "list",
      "The numbered lines of the index listing: the item number in four characters, a "
      "space, the 240 characters of the entry (UTF-8).");
  listCmd->add_option("FILE", file, "IDX file")->required();
  listCmd->add_flag("--json", json,
                    "A JSON array of objects: number, name, address, what, deleted");

  auto* findCmd = app.add_subcommand(
      "find",
      "The numbered lines of the entries whose field holds TEXT, letter case ignored; "
      "TEXT \"*\" alone lists every entry. Exit 1 when nothing matches.");
  findCmd->add_option("FILE", file, "IDX file")->required();
  findCmd->add_option("TEXT", text, "search text")->required();
  findCmd->add_option("--field", field, "The field searched (default name)")
      ->check(CLI::IsMember({"name", "address", "what"}));
  findCmd->add_flag("--json", json, "JSON as for list");

  std::string name, address, what;
  auto* addCmd = app.add_subcommand(
      "add",
      "Append one entry. Empty name or address is refused, and so is a duplicate: for a "
      "Web index the same address, for an E-mail index the same name and address "
      "(exact, letter case and spaces count). A missing FILE is a new index. "
      "Written atomically.");
  addCmd->add_option("FILE", file, "IDX file")->required();
  addCmd->add_option("--name", name, "Name, at most 60 characters")->required();
  addCmd->add_option("--address", address, "Address, at most 60 characters")->required();
  addCmd->add_option("--what", what, "What?, at most 120 characters");
  addCmd
      ->add_option("--kind", kindOption,
                   "The duplicate rule; default: email when the file name holds \"mail\", "
                   "else web")
      ->check(CLI::IsMember({"web", "email"}));
  addCmd->add_flag("--backup", backup,
                   "Move the old file to its .bak name first (web.idx: web.bak)");

  std::string by;
  bool descending = false;
  auto* sortCmd = app.add_subcommand(
      "sort",
      "Sort by name (the whole entry) or by address (address, then What?), as unsigned "
      "bytes, with the program's exact quicksort; deleted entries are removed. "
      "Written atomically.");
  sortCmd->add_option("FILE", file, "IDX file")->required();
  sortCmd->add_option("--by", by, "name or address")
      ->required()
      ->check(CLI::IsMember({"name", "address"}));
  sortCmd->add_flag("--descending", descending, "Descending order");
  sortCmd->add_flag("--backup", backup, "Move the old file to its .bak name first");

  std::string format;
  auto* exportCmd = app.add_subcommand(
      "export",
      "Write the index to stdout: html (bookmark HTML that browsers import), csv "
      "(RFC 4180, header name,address,what), vcard (vCard 4.0: FN, EMAIL, NOTE) or "
      "json (as list --json). Deleted entries are left out, except in json.");
  exportCmd->add_option("FILE", file, "IDX file")->required();
  exportCmd->add_option("--format", format, "html, csv, vcard or json")
      ->required()
      ->check(CLI::IsMember({"html", "csv", "vcard", "json"}));

  ImportOptions io;
  auto* importCmd = app.add_subcommand(
      "import",
      "Read bookmarks or addresses into -o FILE (added after its entries when it exists). "
      "Bookmark HTML: link text to name, HREF to address, description or folder path to What?. "
      "CSV: header naming name, address (and what). vCard 3.0/4.0: FN, one entry per EMAIL, "
      "NOTE. --from reads a browser profile directly. Fields become Windows-1252: every "
      "character that cannot be held (stored as '?') and every field cut to its width is "
      "reported; duplicates by add's rule are skipped and counted; the file is written "
      "atomically or not at all.");
  importCmd->add_option("INPUT", io.input, "The file to import, - for stdin");
  importCmd->add_option("--format", io.format, "html, csv or vcard")
      ->check(CLI::IsMember({"html", "csv", "vcard"}));
  importCmd
      ->add_option("--from", io.from,
                   "firefox (places.sqlite, read-only and immutable) or chromium "
                   "(Bookmarks JSON, Chromium's or Chrome's)")
      ->check(CLI::IsMember({"firefox", "chromium"}));
  importCmd->add_option("--profile", io.profile,
                        "The profile folder; default: from ~/.mozilla/firefox/profiles.ini, or "
                        "~/.config/chromium/Default (then ~/.config/google-chrome/Default)");
  importCmd->add_option("-o,--output", io.output, "IDX file written")->required();
  importCmd
      ->add_option("--kind", io.kind,
                   "The duplicate rule; default: email when the file name holds \"mail\" "
                   "or for vcard, else web")
      ->check(CLI::IsMember({"web", "email"}));
  importCmd->add_flag("--strict", io.strict,
                      "Refuse, writing nothing, when any field would be changed or cut");
  importCmd->add_flag("--backup", io.backup, "Move the old file to its .bak name first");

  auto* queryCmd = app.add_subcommand(
      "query",
      "An address query for a mail client (mutt's query_command): a first line of "
      "text, then address<TAB>name<TAB>what for each entry whose name, address or "
      "What? holds TEXT, letter case ignored. Exit 1 when nothing matches.");
  queryCmd->add_option("FILE", file, "IDX file of e-mail addresses")->required();
  queryCmd->add_option("TEXT", text, "search text")->required();

  std::int64_t number = 0;
  auto* openCmd = app.add_subcommand(
      "open",
      "Open item N's address with xdg-open (a mailto: for an e-mail index, http:// "
      "before an address without a scheme), passed as one argument, never through a "
      "shell.");
  openCmd->add_option("FILE", file, "IDX file")->required();
  openCmd->add_option("N", number, "item number, from 1")->required();
  openCmd->add_option("--kind", kindOption, "web or email; default from the file name")
      ->check(CLI::IsMember({"web", "email"}));

  CheckOptions checkOptions;
  auto* checkCmd = app.add_subcommand(
      "check",
      "Ask the server of every http or https address (HEAD, then GET when HEAD is "
      "refused; at most 10 redirects) and list each dead or moved link: item number, "
      "dead or moved, status or error, address -> final address. Exit 1 when any link "
      "is dead.");
  checkCmd->add_option("FILE", file, "IDX file")->required();
  checkCmd->add_option("--jobs", checkOptions.jobs, "Links asked at once (default 64)")
      ->check(CLI::Range(1, 1000));
  checkCmd
      ->add_option("--timeout", checkOptions.timeoutSeconds,
                   "Seconds one link may take (default 10)")
      ->check(CLI::Range(0.1, 3600.0));
  checkCmd->add_flag("--json", json,
                     "A JSON array: number, address, result, status, final_status, "
                     "final_address, error");

  MergeOptions mergeOptions;
  auto* mergeCmd = app.add_subcommand(
      "merge",
      "Join copies of one index into OUT (default OURS). With --base, three-way: each side's "
      "change since BASE is taken. Without, the union: OURS keeps its version of every entry. "
      "Entries are known by add's duplicate rule. What cannot be decided stays as in OURS and "
      "goes to NAME-conflicts beside OUT. Exit 0 clean, 1 with conflicts (OUT still written), "
      "2 for bad usage or a file that cannot be read.");
  mergeCmd->add_option("FILES", mergeOptions.files, "OURS THEIRS...")->required();
  mergeCmd->add_option("--base", mergeOptions.base, "The copy both sides started from");
  mergeCmd->add_option("-o,--output", mergeOptions.output, "The file written (default OURS)");
  mergeCmd->add_option("--kind", mergeOptions.kind, "web or email; default from the file name")
      ->check(CLI::IsMember({"web", "email"}));
  mergeCmd->add_flag("--git", mergeOptions.git,
                     "As git's merge driver: FILES are %O %A %B %P, the result goes into %A");
  mergeCmd->add_flag("--conflicts", mergeOptions.conflicts,
                     "Merge the conflict copies file-sync tools left beside FILE into it "
                     "and move them to the trash");
  mergeCmd->add_flag("--json", mergeOptions.json, "The report as JSON on stdout");
  mergeCmd->add_flag("--backup", mergeOptions.backup, "Move the old OUT to its .bak name first");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? EXIT_OK : EXIT_USAGE;
  }

  try {
    int code = EXIT_OK;
    if (*verifyCmd) code = verify(verifyFiles);
    if (*listCmd) code = listOrFind(file, nullptr, field, json);
    if (*findCmd) code = listOrFind(file, &text, field, json);
    if (*addCmd) code = add(file, name, address, what, kindOption, backup);
    if (*sortCmd) code = sortFile(file, by, descending, backup);
    if (*exportCmd) code = exportFile(file, format);
    if (*importCmd) code = import(io);
    if (*queryCmd) code = query(file, text);
    if (*openCmd) code = openItem(file, number, kindOption);
    if (*checkCmd) code = check(file, checkOptions, json);
    if (*mergeCmd) code = mergeCommand(mergeOptions);
    if (std::fflush(stdout) != 0) {
      note(std::string("cannot write the output: ") + std::strerror(errno));
      return EXIT_FINDING;
    }
    return code;
  } catch (const Failure& f) {
    note(f.message);
    return f.code;
  } catch (const std::bad_alloc&) {
    note("out of memory");
    return EXIT_FINDING;
  }
}
