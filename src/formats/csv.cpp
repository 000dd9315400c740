// CSV: a small, exactly defined grammar read by hand.
#include "formats/csv.h"

#include <algorithm>

#include "core/match.h"
#include "formats/fields.h"
#include "formats/text_parts.h"

namespace formats {

namespace {

// One CSV record from at: its fields; at moves past its line end (CR, LF
// or CR LF).
std::vector<std::string> csvRecord(std::string_view csv, char separator, std::size_t& at,
                                   std::size_t& line) {
  // Starts with one empty field, so an empty line gives exactly one empty string, which parseCsv
  // recognizes and passes over.
  std::vector<std::string> fields(1);
  // Kept because line moves on inside a quoted field; the error below names where the record
  // began, not where the text ran out.
  const std::size_t startLine = line;
  bool quoted = false;
  bool wasQuoted = false;
  while (at < csv.size()) {
    const char c = csv[at++];
    if (quoted) {
      if (c == '"') {
        // A doubled quote inside quotes stands for one quote and the field goes on; a single one
        // closes it. Text after the closing quote is still appended, so "a"b reads as ab.
        if (at < csv.size() && csv[at] == '"') {
          fields.back() += '"';
          ++at;
        } else {
          quoted = false;
        }
      } else {
        // Counts a line end inside quotes once: an LF or a lone CR adds one, while the CR of a CR
        // LF waits for its LF. Without this, later records would report line numbers that are too
        // low.
        if (c == '\n' || (c == '\r' && (at >= csv.size() || csv[at] != '\n'))) ++line;
        fields.back() += c;
      }
      continue;
    }
    // A quote opens a quoted field only at the field's start; in 5" disk it is an ordinary
    // character.
    if (c == '"' && !wasQuoted && fields.back().empty()) {
      quoted = wasQuoted = true;
    } else if (c == separator) {
      fields.emplace_back();
      wasQuoted = false;
    } else if (c == '\n' || c == '\r') {
      // Takes the LF of a CR LF along with its CR, or the LF would be read as another, empty
      // record and counted as another line.
      if (c == '\r' && at < csv.size() && csv[at] == '\n') ++at;
      ++line;
      return fields;
    } else {
      fields.back() += c;
    }
  }
  if (quoted) {
    throw FormatError("line " + std::to_string(startLine) +
                      ": a quoted field that never ends; nothing imported");
  }
  // The text ended without a line end, which still completes the last record.
  ++line;
  return fields;
}

// The separator of the header line: the most frequent outside quotes.
char separatorOf(std::string_view csv) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : csv) {
    // A doubled quote inside a quoted name flips the state twice and so leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  // A comma wins its ties and is the answer when no separator occurs. With one comma and one
  // semicolon the result is a comma; with two semicolons and two tabs but one comma it is a
  // semicolon.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

// A column's name as the layouts are matched: folded, without spaces.
std::string columnKey(std::string_view name) {
  // Inner blanks go as well as outer ones, so "E-mail 1 - Value" becomes "e-mail1-value" and
  // "First Name" becomes "firstname".
  std::string key;
  for (const char c : foldText(trimBlanks(name))) {
    if (c != ' ' && c != '\t') key += c;
  }
  return key;
}

bool isOneOf(const std::string& key, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), key) != names.end();
}

// The values from None (0) to Tags (9) index the taken list in layoutOf, which has ten places; a
// further role needs that list made longer.
enum class Role { None, Name, First, Middle, Last, Address, Email, What, Folder, Tags };

// Expects a key made by columnKey. Exact names are tried first, and the loose search for "mail"
// comes last. That search leaves out keys that also hold type, label or name, since "e-mail1-type"
// or "e-maildisplayname" describes an address and does not contain one.
Role roleOf(const std::string& key) {
  if (isOneOf(key, {"name", "displayname", "title", "fullname"})) return Role::Name;
  if (isOneOf(key, {"firstname", "givenname"})) return Role::First;
  if (isOneOf(key, {"middlename", "additionalname"})) return Role::Middle;
  if (isOneOf(key, {"lastname", "familyname", "surname"})) return Role::Last;
  if (isOneOf(key, {"address", "url", "uri", "link"})) return Role::Address;
  if (isOneOf(key, {"what", "note", "notes", "description", "comment", "comments"}))
    return Role::What;
  if (isOneOf(key, {"folder", "folders"})) return Role::Folder;
  if (isOneOf(key, {"tags", "tag"})) return Role::Tags;
  // E-mail Address, E-mail 2 Address, E-mail 1 - Value, Primary Email, Email...
  if (key.find("mail") != std::string::npos && key.find("type") == std::string::npos &&
      key.find("label") == std::string::npos && key.find("name") == std::string::npos)
    return Role::Email;
  return Role::None;
}

struct Layout {
  // One role for each header column, in the same order, so a record's field i is read by roles[i].
  std::vector<Role> roles;
  std::vector<std::string> unused;
  bool hasAddress = false, hasEmail = false;
};

Layout layoutOf(const std::vector<std::string>& header) {
  Layout layout;
  std::vector<bool> taken(10, false);
  // A contact's Title is Mr. or Dr., not its name.
  bool contacts = false;
  // A pass of its own, because an e-mail column may stand to the right of the Title column whose
  // meaning it decides.
  for (const std::string& column : header) contacts |= roleOf(columnKey(column)) == Role::Email;
  for (const std::string& column : header) {
    const std::string key = columnKey(column);
    Role role = contacts && key == "title" ? Role::None : roleOf(key);
    const auto index = static_cast<std::size_t>(role);
    // One column of each role but e-mail, the first one that names it.
    if (role != Role::None && role != Role::Email && taken[index]) role = Role::None;
    if (role != Role::None) taken[index] = true;
    // A later column with a role already taken is listed here too; a column with a blank heading
    // is dropped without a mention.
    if (role == Role::None && !trimBlanks(column).empty())
      layout.unused.push_back(trimBlanks(column));
    layout.hasAddress |= role == Role::Address;
    layout.hasEmail |= role == Role::Email;
    layout.roles.push_back(role);
  }
  // A file with both gives Web addresses; its e-mail columns are not used.
  if (layout.hasAddress && layout.hasEmail) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (layout.roles[i] == Role::Email) {
        layout.roles[i] = Role::None;
        layout.unused.push_back(trimBlanks(header[i]));
      }
    }
    layout.hasEmail = false;
  }
  return layout;
}

// Empty parts take no separator with them: "Ann", "" and "Lee" joined by a space give "Ann Lee",
// with one space.
std::string joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += between;
    out += p;
  }
  return out;
}

}  // namespace

bool isCsvHeader(std::string_view text) {
  try {
    std::size_t at = 0, line = 1;
    std::size_t end = text.find_first_of("\r\n");
    // Only the first line is handed on, so the check does not depend on what follows it. A quote
    // left open on that line makes csvRecord throw, which here means no header.
    const std::string_view first =
        text.substr(0, end == std::string_view::npos ? text.size() : end);
    const Layout layout = layoutOf(csvRecord(first, separatorOf(first), at, line));
    return layout.hasAddress || layout.hasEmail;
  } catch (const FormatError&) {
    return false;
  }
}

Parsed parseCsv(std::string_view csv) {
  Parsed parsed;
  std::size_t at = 0;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first column's name
  // and keep it from matching.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  std::size_t line = 1;
  const char separator = separatorOf(csv.substr(at));
  const std::vector<std::string> header = csvRecord(csv, separator, at, line);
  const Layout layout = layoutOf(header);
  if (!layout.hasAddress && !layout.hasEmail) {
    throw FormatError("line 1: the header names no address, url or e-mail column (it has " +
                      joined(header, ", ") + "); nothing imported");
  }
  parsed.addresses = layout.hasEmail;
  if (!layout.unused.empty())
    parsed.leftOut.push_back("columns not used: " + joined(layout.unused, ", "));
  while (at < csv.size()) {
    // Taken before csvRecord, which moves line past the record, by several lines if a quoted field
    // holds line breaks.
    const std::size_t recordLine = line;
    const std::vector<std::string> fields = csvRecord(csv, separator, at, line);
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    std::string name, first, middle, last, what, folder, tags;
    std::vector<std::string> addresses;
    // A short record leaves its missing columns empty, and fields beyond the header are ignored.
    for (std::size_t i = 0; i < fields.size() && i < layout.roles.size(); ++i) {
      const std::string& f = fields[i];
      switch (layout.roles[i]) {
        case Role::Name:
          name = f;
          break;
        case Role::First:
          first = trimBlanks(f);
          break;
        case Role::Middle:
          middle = trimBlanks(f);
          break;
        case Role::Last:
          last = trimBlanks(f);
          break;
        case Role::Address:
          addresses.push_back(f);
          break;
        case Role::Email: {
          // Google's value may hold several, " ::: " between them.
          std::size_t from = 0;
          // In "a ::: b" the first mark is at 2, so "a" is taken and from becomes 5; then "b" is
          // taken up to the end at 7, and from becomes 10, which ends the loop. Empty pieces, as
          // after a mark at the very end, are dropped.
          while (from <= f.size()) {
            std::size_t to = f.find(":::", from);
            if (to == std::string::npos) to = f.size();
            const std::string one = trimBlanks(f.substr(from, to - from));
            if (!one.empty()) addresses.push_back(one);
            from = to + 3;
          }
          break;
        }
        case Role::What:
          what = f;
          break;
        case Role::Folder:
          folder = trimBlanks(f);
          break;
        case Role::Tags:
          tags = f;
          break;
        case Role::None:
          break;
      }
    }
    // The name's parts serve only when the name column is missing or blank.
    if (trimBlanks(name).empty()) name = joined({first, middle, last}, " ");
    // Folder and tags are worked into What? for Web addresses only; a contact keeps its note as
    // read.
    if (!layout.hasEmail) what = bookmarkWhat(folder, tags, trimBlanks(what));
    const std::string where = "line " + std::to_string(recordLine);
    if (layout.hasEmail && addresses.empty()) {
      parsed.skipped.push_back(where + ": a contact without an e-mail address");
      continue;
    }
    // A Web record too short to reach its address column still gives one item, with an empty
    // address, so the record is not lost unseen here.
    if (addresses.empty()) addresses.emplace_back();
    for (const std::string& address : addresses) {
      checkItemCount(parsed);
      parsed.items.push_back({name, address, what, where});
    }
  }
  return parsed;
}

namespace {

void appendField(std::string& out, const std::string& text) {
  // Quotes are written only around text that would otherwise break the record apart; say "hi"
  // holds quotes, so it goes out as "say ""hi""".
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string csvText(const std::vector<IndexEntry>& entries) { return csvOf(liveItems(entries)); }

std::string csvOf(const std::vector<Imported>& items) {
  // layoutOf knows these three names, so parseCsv can read this output back.
  std::string out = "name,address,what\r\n";
  for (const Imported& item : items) {
    appendField(out, item.name);
    out += ',';
    appendField(out, item.address);
    out += ',';
    appendField(out, item.what);
    out += "\r\n";
  }
  return out;
}

}  // namespace formats
