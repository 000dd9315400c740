#include "formats/fields.h"

#include <algorithm>
#include <cstdio>

#include "core/ansi.h"
#include "core/entry_rules.h"

namespace formats {

namespace {

std::string codePointText(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  std::string text = buffer;
  if (c >= 0x20 && c != 0xFFFD) text += " '" + encodeUtf8(std::u32string(1, c)) + "'";
  return text;
}

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The slot bytes of a field, and what its characters needed.
struct Converted {
  std::string bytes;
  bool controls = false;
  int unheldCount = 0;
  std::string unheld;  // the unheld characters, listed
};

Converted converted(std::string_view utf8) {
  Converted out;
  // Printable ASCII, nearly every field, is its own slot bytes.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    out.bytes = utf8;
    return out;
  }
  const std::u32string decoded = decodeUtf8(utf8);
  out.bytes.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char32_t c = decoded[i];
    if (isControl(c)) {
      if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
      out.bytes += ' ';
      out.controls = true;
      continue;
    }
    const int b = unicodeToAnsi(c);
    if (b < 0 || c == 0xFFFD) {
      if (out.unheldCount++ > 0) out.unheld += ", ";
      out.unheld += c == 0xFFFD ? std::string("a byte that is not UTF-8") : codePointText(c);
      out.bytes += '?';
    } else {
      out.bytes += static_cast<char>(b);
    }
  }
  return out;
}

std::string trimmedEnds(std::string_view utf8) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
  while (!utf8.empty() && blank(utf8.front())) utf8.remove_prefix(1);
  while (!utf8.empty() && blank(utf8.back())) utf8.remove_suffix(1);
  return std::string(utf8);
}

std::string field(const Imported& item, std::string_view name, std::string_view text, int width,
                  FieldMode mode, Notes& notes) {
  FieldText result = fieldRule(text, width, mode);
  for (const std::string& change : result.changes) {
    notes.lines.push_back((item.where.empty() ? "" : item.where + ": ") + std::string(name) + ": " +
                          change);
  }
  if (!result.changes.empty()) ++notes.changedFields;
  return std::move(result.bytes);
}

}  // namespace

FieldText fieldRule(std::string_view utf8, int width, FieldMode mode) {
  const bool strict = mode == FieldMode::Strict;
  Converted c = converted(utf8);
  FieldText out;
  if (c.controls) {
    out.changes.push_back(strict ? "holds a line break or control character"
                                 : "a line break or control character stored as a space");
  }
  if (c.unheldCount > 0) {
    const std::string count = std::to_string(c.unheldCount) +
                              (c.unheldCount == 1 ? " character" : " characters") +
                              " the index cannot hold";
    out.changes.push_back(strict ? "holds " + count + ": " + c.unheld
                                 : count + ", stored as '?': " + c.unheld);
  }
  if (c.bytes.size() > static_cast<std::size_t>(width)) {
    const std::string size = std::to_string(c.bytes.size()) + " characters";
    out.changes.push_back(strict ? "has " + size + ", more than its " + std::to_string(width)
                                 : size + " cut to " + std::to_string(width));
    c.bytes.resize(static_cast<std::size_t>(width));
  }
  out.bytes = std::move(c.bytes);
  return out;
}

IndexEntry entryOf(const Imported& item, FieldMode mode, Notes& notes) {
  std::string name = field(item, "name", item.name, NAME_WIDTH, mode, notes);
  if (!name.empty() && static_cast<unsigned char>(name.front()) == DELETED_MARK) {
    notes.lines.push_back(
        (item.where.empty() ? "" : item.where + ": ") +
        (mode == FieldMode::Strict
             ? "name: begins with the character that marks a deleted entry"
             : "name: begins with the character that marks a deleted entry, stored with a "
               "space before it"));
    ++notes.changedFields;
    name.insert(name.begin(), ' ');
    if (name.size() > static_cast<std::size_t>(NAME_WIDTH)) name.resize(NAME_WIDTH);
  }
  const std::string address = field(item, "address", item.address, ADDRESS_WIDTH, mode, notes);
  const std::string what = field(item, "what", item.what, WHAT_WIDTH, mode, notes);
  return makeEntry(name, address, what);
}

IndexEntry importedEntry(const Imported& item, FieldMode mode, Notes& notes) {
  return entryOf(
      {trimmedEnds(item.name), trimmedEnds(item.address), trimmedEnds(item.what), item.where}, mode,
      notes);
}

std::string outsideText(std::string_view slot) {
  const std::size_t end = slot.find_last_not_of(' ');
  return ansiToUtf8(end == std::string_view::npos ? std::string_view() : slot.substr(0, end + 1));
}

std::string outsideName(const IndexEntry& entry) {
  std::string_view name = entryName(entry);
  if (isDeleted(entry)) name.remove_prefix(1);
  return outsideText(name);
}

}  // namespace formats
