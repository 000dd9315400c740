/*
 * Converts fields between UTF-8 text and the single-byte text of an entry's slots. On the way in,
 * importedEntry puts name, address and what through slotText one after another and joins the
 * results with makeEntry. The caller's Notes is passed along and only added to, so one object can
 * gather the reports of a whole import. On the way out, outsideName drops a deletion mark and
 * leaves the rest to outsideText.
 */
#include "cli/fields.h"

#include <algorithm>
#include <cstdio>

#include "core/ansi.h"
#include "core/entry_rules.h"

namespace cli {

namespace {

// Gives U+00E9 'é' for a printable character, but the code alone for a control character or
// U+FFFD, which would show nothing useful between quotes.
std::string codePointText(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  std::string text = buffer;
  if (c >= 0x20 && c != 0xFFFD) text += " '" + encodeUtf8(std::u32string(1, c)) + "'";
  return text;
}

}  // namespace

std::string slotText(std::string_view utf8, int width, const std::string& where,
                     std::string_view field, Notes& notes) {
  std::string unheld;
  int unheldCount = 0;
  // Printable ASCII, nearly every field, is its own slot bytes.
  const bool plain =
      std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  std::string bytes;
  if (!plain) {
    const std::u32string decoded = decodeUtf8(utf8);
    bytes.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
      const char32_t c = decoded[i];
      if (c < 0x20 || c == 0x7F) {
        // Skipping the LF here makes the pair one space, so "a\r\nb" becomes "a b"; a CR or LF on
        // its own also becomes one space.
        if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
        bytes += ' ';
        continue;
      }
      const int b = unicodeToAnsi(c);
      // U+FFFD stands for input that did not decode, so it is reported as a bad byte and not by
      // its code.
      if (b < 0 || c == 0xFFFD) {
        if (unheldCount++ > 0) unheld += ", ";
        unheld += c == 0xFFFD ? std::string("a byte that is not UTF-8") : codePointText(c);
        bytes += '?';
      } else {
        bytes += static_cast<char>(b);
      }
    }
  }
  // Trimmed before the width is checked, so spaces at the ends never cause a cut report.
  std::string text(trimSpaces(plain ? utf8 : std::string_view(bytes)));
  bool changed = false;
  if (unheldCount > 0) {
    notes.lines.push_back(where + ": " + std::string(field) + ": " + std::to_string(unheldCount) +
                          (unheldCount == 1 ? " character" : " characters") +
                          " the index cannot hold, stored as '?': " + unheld);
    changed = true;
  }
  if (text.size() > static_cast<std::size_t>(width)) {
    notes.lines.push_back(where + ": " + std::string(field) + ": " + std::to_string(text.size()) +
                          " characters cut to " + std::to_string(width));
    text.resize(static_cast<std::size_t>(width));
    changed = true;
  }
  // A field with both replaced characters and a cut adds two report lines but counts once.
  if (changed) ++notes.changedFields;
  return text;
}

IndexEntry importedEntry(const Imported& item, Notes& notes) {
  std::string name = slotText(item.name, NAME_WIDTH, item.where, "name", notes);
  // Tested on the converted bytes, since the mark is a slot byte; the empty test comes first
  // because front() needs a character.
  if (!name.empty() && static_cast<unsigned char>(name.front()) == DELETED_MARK) {
    notes.lines.push_back(item.where +
                          ": name: begins with the character that marks a deleted entry, "
                          "stored with a space before it");
    ++notes.changedFields;
    name.insert(name.begin(), ' ');
    // The added space can make a full name one byte too long, and its last byte then goes.
    if (name.size() > static_cast<std::size_t>(NAME_WIDTH)) name.resize(NAME_WIDTH);
  }
  const std::string address = slotText(item.address, ADDRESS_WIDTH, item.where, "address", notes);
  const std::string what = slotText(item.what, WHAT_WIDTH, item.where, "what", notes);
  return makeEntry(name, address, what);
}

std::string outsideText(std::string_view slot) {
  // The position is npos for an empty or all-space slot, which gives "". For "Ann  " it is 2, so 3
  // bytes are kept; leading spaces stay.
  const std::size_t end = slot.find_last_not_of(' ');
  return ansiToUtf8(end == std::string_view::npos ? std::string_view() : slot.substr(0, end + 1));
}

std::string outsideName(const IndexEntry& entry) {
  std::string_view name = entryName(entry);
  if (isDeleted(entry)) name.remove_prefix(1);
  return outsideText(name);
}

}  // namespace cli
