// vCard content lines, unfolded and escaped by hand.
#include "formats/vcard.h"

#include <algorithm>

#include "core/match.h"
#include "formats/fields.h"
#include "formats/text_parts.h"

namespace formats {

namespace {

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
    std::size_t cut = at + room;
    while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, at, cut - at);
    out += "\r\n ";
    at = cut;
    room = 74;
  }
  out.append(line, at);
  out += "\r\n";
}

std::string vcardValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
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
    if (value[i] == '\\' && i + 1 < value.size()) {
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  parts.resize(std::max<std::size_t>(parts.size(), 5));
  std::string name;
  for (std::size_t i : {3, 1, 2, 0, 4}) {
    const std::string part = trimBlanks(vcardValue(parts[i]));
    if (part.empty()) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  return name;
}

}  // namespace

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
    at = end + 1;
    ++lineNumber;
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
    std::string name = foldText(text.substr(0, colon));
    if (const std::size_t semi = name.find(';'); semi != std::string::npos) name.resize(semi);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    const std::string value = text.substr(colon + 1);
    if (name == "begin" && foldText(trimBlanks(value)) == "vcard") {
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
    } else if (name == "end" && foldText(trimBlanks(value)) == "vcard") {
      inCard = false;
      const std::string where = "line " + std::to_string(cardLine);
      if (emails.empty()) {
        parsed.skipped.push_back(where + ": a card without an e-mail address");
        continue;
      }
      const std::string cardName = !trimBlanks(fn).empty() ? vcardValue(fn) : nameFromN(n);
      for (const std::string& email : emails) {
        parsed.items.push_back({cardName, vcardValue(email), vcardValue(note), where});
      }
    } else if (name == "fn" && fn.empty()) {
      fn = value;
    } else if (name == "n" && n.empty()) {
      n = value;
    } else if (name == "note" && note.empty()) {
      note = value;
    } else if (name == "email" && !trimBlanks(value).empty()) {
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

}  // namespace formats
