// CSV, vCard and JSON, the plain-text formats: small, exactly defined
// grammars read by hand, JSON written by nlohmann-json.
#include <nlohmann/json.hpp>

#include "cli/formats.h"
#include "cli/index_file.h"
#include "core/match.h"

namespace cli {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  // foldByte is given the byte as 0 to 255; a plain char could be negative.
  for (char& c : out) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
  return out;
}

// Strips spaces and tabs, not line ends; text of blanks alone gives "".
std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// One CSV record from at: its fields; at moves past its line end.
std::vector<std::string> csvRecord(std::string_view csv, std::size_t& at, std::size_t& line) {
  // One field from the start keeps fields.back() valid. An empty line thus gives one empty field,
  // by which parseCsv knows it.
  std::vector<std::string> fields(1);
  // Line breaks inside quotes move line on, so the start is kept for the error message.
  const std::size_t startLine = line;
  bool quoted = false;
  bool wasQuoted = false;
  while (at < csv.size()) {
    const char c = csv[at++];
    if (quoted) {
      if (c == '"') {
        // A doubled quote inside quotes is one quote character: "a""b" reads as a"b. A single one
        // closes the quoted part, and text after it is still added to the field.
        if (at < csv.size() && csv[at] == '"') {
          fields.back() += '"';
          ++at;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        fields.back() += c;
      }
      continue;
    }
    // A quote opens a quoted part just at the start of a field; in a"b it is plain text.
    if (c == '"' && !wasQuoted && fields.back().empty()) {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      fields.emplace_back();
      wasQuoted = false;
    } else if (c == '\n' || (c == '\r' && at < csv.size() && csv[at] == '\n')) {
      // CRLF counts as one line end; a CR without LF is kept as text.
      if (c == '\r') ++at;
      ++line;
      return fields;
    } else {
      fields.back() += c;
    }
  }
  // The input ran out inside quotes. Everything after the opening quote went into one field, so
  // the import stops here instead of using it.
  if (quoted) {
    throw Failure{EXIT_FINDING, "line " + std::to_string(startLine) +
                                    ": a quoted field that never ends; nothing imported"};
  }
  // The end of the input closes the last record as a line end would.
  ++line;
  return fields;
}

// Puts a backslash before the characters that have a meaning in vCard values: a,b becomes a\,b.
// vcardValue undoes it.
void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
}

// Folds a content line at 75 bytes, never inside a UTF-8 sequence.
void appendFolded(std::string& out, const std::string& line) {
  std::size_t at = 0;
  std::size_t room = 75;
  while (line.size() - at > room) {
    // line[cut] would be the first byte of the next piece. While it is a UTF-8 continuation byte
    // the cut moves back, at most three bytes in valid UTF-8, so each pass still gets ahead.
    std::size_t cut = at + room;
    while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, at, cut - at);
    out += "\r\n ";
    at = cut;
    // The space that opens a continuation line counts towards its 75 bytes. A line of 200 ASCII
    // bytes is split into 75, 74 and 51.
    room = 74;
  }
  out.append(line, at);
  out += "\r\n";
}

std::string vcardValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // \n and \N become a line break, any other escaped character stands for itself, and a lone
    // backslash at the end is kept.
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      out += n == 'n' || n == 'N' ? '\n' : n;
    } else {
      out += value[i];
    }
  }
  return out;
}

// N's parts, given then additional then family names, as one name.
std::string nameFromN(std::string_view value) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    // An escaped pair is copied whole, so the semicolon in \; does not split. The escapes are
    // resolved part by part below, after the splitting.
    if (value[i] == '\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  // N may have fewer than five parts; the loop below reads indexes 0 to 4.
  parts.resize(std::max<std::size_t>(parts.size(), 5));
  std::string name;
  // N holds family, given, additional, prefix, suffix, and the name is read as prefix, given,
  // additional, family, suffix: "Family;Given;;Dr.;" gives "Dr. Given Family".
  for (std::size_t i : {3, 1, 2, 0, 4}) {
    const std::string part = trimmed(vcardValue(parts[i]));
    if (part.empty()) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  return name;
}

}  // namespace

Parsed parseCsv(std::string_view csv) {
  Parsed parsed;
  std::size_t at = 0;
  // A UTF-8 byte order mark would otherwise stick to the first column name and hide it.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  std::size_t line = 1;
  // -1 means not found. Columns may come in any order, with blanks or capitals in their names; of
  // two with the same name the first counts. The what column may be missing.
  long nameColumn = -1, addressColumn = -1, whatColumn = -1;
  const std::vector<std::string> header = csvRecord(csv, at, line);
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string h = lowered(trimmed(header[i]));
    if (h == "name" && nameColumn < 0) nameColumn = static_cast<long>(i);
    if (h == "address" && addressColumn < 0) addressColumn = static_cast<long>(i);
    if (h == "what" && whatColumn < 0) whatColumn = static_cast<long>(i);
  }
  if (nameColumn < 0 || addressColumn < 0) {
    throw Failure{EXIT_FINDING,
                  "line 1: the header does not name the columns name and address; nothing "
                  "imported"};
  }
  while (at < csv.size()) {
    // Read before csvRecord moves line past the record, so that a record over several lines is
    // reported by its first.
    const std::size_t recordLine = line;
    const std::vector<std::string> fields = csvRecord(csv, at, line);
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    // A missing column or a record that is too short gives "" for the value.
    auto column = [&](long i) {
      return i >= 0 && static_cast<std::size_t>(i) < fields.size()
                 ? fields[static_cast<std::size_t>(i)]
                 : std::string();
    };
    parsed.items.push_back({column(nameColumn), column(addressColumn), column(whatColumn),
                            "line " + std::to_string(recordLine)});
  }
  return parsed;
}

std::string csvText(const std::vector<IndexEntry>& entries) {
  std::string out = "name,address,what\r\n";
  auto field = [&out](const std::string& text) {
    // Quotes are added where a plain field would be misread: a"b is written as "a""b", which
    // csvRecord reads back as a"b.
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
  };
  for (const IndexEntry& entry : entries) {
    if (isDeleted(entry)) continue;
    field(outsideText(entryName(entry)));
    out += ',';
    field(outsideText(entryAddress(entry)));
    out += ',';
    field(outsideText(entryWhat(entry)));
    out += "\r\n";
  }
  return out;
}

// Works in two passes. Folded lines are joined first, since a fold may fall anywhere, even inside
// a property name; then the cards are read from the whole lines. Cards that cannot be used go to
// skipped and the rest are still imported.
Parsed parseVcard(std::string_view vcard) {
  Parsed parsed;
  // Unfolded content lines with the line each starts on.
  std::vector<std::pair<std::string, std::size_t>> lines;
  std::size_t at = 0, lineNumber = 0;
  while (at < vcard.size()) {
    std::size_t end = vcard.find('\n', at);
    if (end == std::string_view::npos) end = vcard.size();
    std::string_view line = vcard.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // After a last line without a line break this lies beyond the size, which ends the loop.
    at = end + 1;
    ++lineNumber;
    // Just one blank is dropped, the one the fold added; further blanks belong to the value.
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
      lines.back().first.append(line.substr(1));
    } else {
      lines.emplace_back(std::string(line), lineNumber);
    }
  }
  bool inCard = false;
  std::size_t cardLine = 0;
  std::string fn, n, note;
  std::vector<std::string> emails;
  for (const auto& [text, number] : lines) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    std::string name = lowered(text.substr(0, colon));
    // Parameters go first, then the group, so a dot in a parameter does no harm:
    // "item1.EMAIL;TYPE=v1.0" becomes "item1.email", then "email".
    if (const std::size_t semi = name.find(';'); semi != std::string::npos) name.resize(semi);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    const std::string value = text.substr(colon + 1);
    // A BEGIN inside an open card reports that card as unfinished and drops what it had gathered.
    if (name == "begin" && lowered(trimmed(value)) == "vcard") {
      if (inCard)
        parsed.skipped.push_back("line " + std::to_string(cardLine) + ": a card that never ends");
      inCard = true;
      cardLine = number;
      fn.clear();
      n.clear();
      note.clear();
      emails.clear();
    } else if (!inCard) {
      continue;
    } else if (name == "end" && lowered(trimmed(value)) == "vcard") {
      inCard = false;
      const std::string where = "line " + std::to_string(cardLine);
      if (emails.empty()) {
        parsed.skipped.push_back(where + ": a card without an e-mail address");
        continue;
      }
      // Values are kept escaped up to here, because nameFromN must tell \; from a separating
      // semicolon.
      const std::string cardName = !trimmed(fn).empty() ? vcardValue(fn) : nameFromN(n);
      // A card with several addresses gives one item for each, with the same name, note and line.
      for (const std::string& email : emails) {
        parsed.items.push_back({cardName, vcardValue(email), vcardValue(note), where});
      }
    } else if (name == "fn" && fn.empty()) {
      fn = value;
    } else if (name == "n" && n.empty()) {
      n = value;
    } else if (name == "note" && note.empty()) {
      note = value;
    } else if (name == "email" && !trimmed(value).empty()) {
      emails.push_back(value);
    }
  }
  if (inCard)
    parsed.skipped.push_back("line " + std::to_string(cardLine) + ": a card that never ends");
  return parsed;
}

std::string vcardText(const std::vector<IndexEntry>& entries) {
  std::string out;
  for (const IndexEntry& entry : entries) {
    if (isDeleted(entry)) continue;
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    // The line is built whole before it is folded, as the property name counts towards the 75
    // bytes.
    std::string line = "FN:";
    appendEscaped(line, outsideText(entryName(entry)));
    appendFolded(out, line);
    line = "EMAIL:";
    appendEscaped(line, outsideText(entryAddress(entry)));
    appendFolded(out, line);
    const std::string what = outsideText(entryWhat(entry));
    if (!what.empty()) {
      line = "NOTE:";
      appendEscaped(line, what);
      appendFolded(out, line);
    }
    out += "END:VCARD\r\n";
  }
  return out;
}

std::string entriesJson(const std::vector<IndexEntry>& entries,
                        const std::vector<std::int32_t>& numbers) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IndexEntry& entry = entries[i];
    // Without numbers an entry gets its position from 1; otherwise numbers must be as long as
    // entries. Deleted entries are included and marked, where csvText and vcardText leave them
    // out.
    array.push_back({{"number", numbers.empty() ? static_cast<std::int32_t>(i + 1) : numbers[i]},
                     {"name", outsideName(entry)},
                     {"address", outsideText(entryAddress(entry))},
                     {"what", outsideText(entryWhat(entry))},
                     {"deleted", isDeleted(entry)}});
  }
  // With replace, bytes that are not valid UTF-8 become U+FFFD; the default handler would throw.
  return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace cli
