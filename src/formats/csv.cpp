// RFC 4180 CSV: a small, exactly defined grammar read by hand.
#include "formats/csv.h"

#include "core/match.h"
#include "formats/fields.h"
#include "formats/text_parts.h"

namespace formats {

namespace {

// One CSV record from at: its fields; at moves past its line end.
std::vector<std::string> csvRecord(std::string_view csv, std::size_t& at, std::size_t& line) {
  std::vector<std::string> fields(1);
  const std::size_t startLine = line;
  bool quoted = false;
  bool wasQuoted = false;
  while (at < csv.size()) {
    const char c = csv[at++];
    if (quoted) {
      if (c == '"') {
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
    if (c == '"' && !wasQuoted && fields.back().empty()) {
      quoted = wasQuoted = true;
    } else if (c == ',') {
      fields.emplace_back();
      wasQuoted = false;
    } else if (c == '\n' || (c == '\r' && at < csv.size() && csv[at] == '\n')) {
      if (c == '\r') ++at;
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
  ++line;
  return fields;
}

}  // namespace

Parsed parseCsv(std::string_view csv) {
  Parsed parsed;
  std::size_t at = 0;
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  std::size_t line = 1;
  long nameColumn = -1, addressColumn = -1, whatColumn = -1;
  const std::vector<std::string> header = csvRecord(csv, at, line);
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string h = foldText(trimBlanks(header[i]));
    if (h == "name" && nameColumn < 0) nameColumn = static_cast<long>(i);
    if (h == "address" && addressColumn < 0) addressColumn = static_cast<long>(i);
    if (h == "what" && whatColumn < 0) whatColumn = static_cast<long>(i);
  }
  if (nameColumn < 0 || addressColumn < 0) {
    throw FormatError(
        "line 1: the header does not name the columns name and address; nothing imported");
  }
  while (at < csv.size()) {
    const std::size_t recordLine = line;
    const std::vector<std::string> fields = csvRecord(csv, at, line);
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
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

}  // namespace formats
