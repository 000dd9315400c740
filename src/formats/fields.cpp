/*
 * Turns outside UTF-8 text into the single-byte slots of an index entry, and back again. One
 * conversion step does the character work and notes what it had to do; the field rule and the
 * address rule then decide by mode whether that is a change to report or a refusal. The entry
 * builders apply these rules to an item's name, address and What?, and collect the phrases and
 * counts in a Notes that the caller owns and may pass on from item to item. A refusal does not
 * stop the work: the caller learns of it from the results.
 */
#include "formats/fields.h"

#include <algorithm>
#include <cstdio>

#include "core/ansi.h"
#include "core/entry_rules.h"
#include "formats/latin_text.h"

namespace formats {

namespace {

std::string codePointText(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  std::string text = buffer;
  // Control characters and U+FFFD are named by number alone, as they have nothing useful to show;
  // others appear as in U+0416 'Ж'.
  if (c >= 0x20 && c != 0xFFFD) text += " '" + encodeUtf8(std::u32string(1, c)) + "'";
  return text;
}

bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The slot bytes of a field, and what its characters needed.
struct Converted {
  std::string bytes;
  bool controls = false;
  int unheldCount = 0;    // characters without a byte
  std::string unheld;     // the unheld characters, listed
  std::string latin;      // the runs given in Latin letters, listed
  bool leftOver = false;  // a character still without a byte, stored as '?'
};

bool isAsciiText(std::string_view utf8) {
  // Holds whether char is signed or not: a byte from 0x80 up is either negative, so below 0x20, or
  // above 0x7E.
  return std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

Converted converted(std::string_view utf8, bool transliterate) {
  Converted out;
  // Printable ASCII, nearly every field, is its own slot bytes.
  if (isAsciiText(utf8)) {
    out.bytes = utf8;
    return out;
  }
  const std::u32string decoded = decodeUtf8(utf8);
  out.bytes.reserve(decoded.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const char32_t c = decoded[i];
    if (isControl(c)) {
      // A CR LF is one line break and becomes one space, not two.
      if (c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n') ++i;
      out.bytes += ' ';
      out.controls = true;
      continue;
    }
    // A negative result means the character has no byte. U+FFFD is kept out even so, because it
    // marks input that could not be decoded.
    const int b = unicodeToAnsi(c);
    if (b >= 0 && c != 0xFFFD) {
      out.bytes += static_cast<char>(b);
      continue;
    }
    // A run of characters without a byte, given in Latin letters together
    // so that a word is read as a word.
    std::size_t end = i;
    // In "a Жук b" the run is the three letters Жук; the space after them has a byte and ends it.
    while (end < decoded.size() && decoded[end] != 0xFFFD && !isControl(decoded[end]) &&
           unicodeToAnsi(decoded[end]) < 0) {
      ++end;
    }
    // Only U+FFFD gets here with an empty run, as control characters were dealt with above. Taking
    // it alone makes sure the loop moves on.
    if (end == i) end = i + 1;  // a byte that is not UTF-8
    for (std::size_t k = i; k < end; ++k) {
      if (out.unheldCount++ > 0) out.unheld += ", ";
      out.unheld += decoded[k] == 0xFFFD ? std::string("a byte that is not UTF-8")
                                         : codePointText(decoded[k]);
    }
    const std::u32string run = decoded.substr(i, end - i);
    const std::string runText = encodeUtf8(run);
    std::u32string latin;
    if (transliterate && decoded[i] != 0xFFFD) latin = decodeUtf8(latinText(runText));
    if (!latin.empty()) {
      if (!out.latin.empty()) out.latin += ", ";
      out.latin += "'" + runText + "' as '" + encodeUtf8(latin) + "'";
    }
    if (latin.empty()) latin = std::u32string(run.size(), U'?');
    for (const char32_t l : latin) {
      const int lb = isControl(l) ? -1 : unicodeToAnsi(l);
      out.leftOver |= lb < 0 || l == 0xFFFD;
      out.bytes += lb < 0 || l == 0xFFFD ? '?' : static_cast<char>(lb);
    }
    // The loop's own ++i then lands on end, the first character after the run.
    i = end - 1;
  }
  return out;
}

std::string trimmedEnds(std::string_view utf8) {
  // The cast matters where char is signed: the bytes of a letter such as é would be negative,
  // count as blank and be trimmed away.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
  while (!utf8.empty() && blank(utf8.front())) utf8.remove_prefix(1);
  while (!utf8.empty() && blank(utf8.back())) utf8.remove_suffix(1);
  return std::string(utf8);
}

// Applies fieldRule and files the outcome in notes, each phrase led by the item's place and the
// field's name. The counters go up once for a field, however many changes it needed: a name with a
// line break that is also too long adds two lines but one changed field.
std::string field(const Imported& item, std::string_view name, std::string_view text, int width,
                  FieldMode mode, Notes& notes) {
  FieldText result = fieldRule(text, width, mode);
  const std::string where =
      (item.where.empty() ? "" : item.where + ": ") + std::string(name) + ": ";
  for (const Change& change : result.changes)
    notes.lines.push_back({change.kind, where + change.text});
  for (const std::string& refusal : result.refusals) notes.refusals.push_back(where + refusal);
  if (!result.changes.empty()) ++notes.changedFields;
  if (result.refused) ++notes.refusedFields;
  if (result.latin) ++notes.latinFields;
  // The move is written out because returning a member of a local object would copy it.
  return std::move(result.bytes);
}

}  // namespace

// The checks run one after another without an early return, so one call can report control
// characters, unheld characters and length together. Bytes come back even for a refused field;
// callers must look at refused or refusals before using them.
FieldText fieldRule(std::string_view utf8, int width, FieldMode mode) {
  const bool strict = mode == FieldMode::Strict;
  const bool refusing = strict || mode == FieldMode::Typed;
  Converted c = converted(utf8, !strict);
  FieldText out;
  auto refuse = [&out](std::string phrase) {
    // A refusal goes into both lists. The copy into changes must come first, since the next line
    // moves the phrase away.
    out.changes.push_back({ChangeKind::Refused, phrase});
    out.refusals.push_back(std::move(phrase));
    out.refused = true;
  };
  if (c.controls) {
    if (refusing) {
      refuse("holds a line break or control character");
    } else {
      out.changes.push_back(
          {ChangeKind::Changed, "a line break or control character stored as a space"});
    }
  }
  if (c.unheldCount > 0) {
    const std::string count = std::to_string(c.unheldCount) +
                              (c.unheldCount == 1 ? " character" : " characters") +
                              " the index cannot hold";
    if (strict || (refusing && c.leftOver)) {
      refuse("holds " + count + ": " + c.unheld);
    } else if (c.leftOver) {
      out.changes.push_back(
          {c.latin.empty() ? ChangeKind::Changed : ChangeKind::Latin,
           count + ", stored as '?'" + (c.latin.empty() ? "" : " where no Latin text is known") +
               ": " + c.unheld + (c.latin.empty() ? "" : "; in Latin letters: " + c.latin)});
    } else {
      out.changes.push_back({ChangeKind::Latin, count + ", written in Latin letters: " + c.latin});
    }
    out.latin = !strict && !c.latin.empty();
  }
  // Measured after the conversion, because the Latin text for one character can be several bytes
  // long. The cut below is made in the refusing modes too, so the result fits its slot in any
  // mode.
  if (c.bytes.size() > static_cast<std::size_t>(width)) {
    const std::string size = std::to_string(c.bytes.size()) + " characters";
    if (refusing) {
      refuse("has " + size + ", more than its " + std::to_string(width));
    } else {
      out.changes.push_back({ChangeKind::Cut, size + " cut to " + std::to_string(width)});
    }
    c.bytes.resize(static_cast<std::size_t>(width));
  }
  out.bytes = std::move(c.bytes);
  return out;
}

AddressText addressRule(std::string_view utf8, IndexKind kind, FieldMode mode) {
  AddressText out;
  // No Latin letters here, in any mode: a respelled address would lead somewhere else.
  const Converted c = converted(utf8, false);
  if (c.controls) {
    out.rejected = "holds a line break or control character";
    return out;
  }
  // May hold '?' for characters without a byte until the browser form replaces it, and keeps them
  // if the address is rejected, so bytes count only while rejected is empty.
  out.bytes = c.bytes;
  if (c.unheldCount > 0) {
    const std::string count = std::to_string(c.unheldCount) +
                              (c.unheldCount == 1 ? " character" : " characters") +
                              " the index cannot hold";
    std::optional<std::string> form;
    // Undecodable bytes leave no known characters to build a browser form from. The second search
    // relies on the wording that converted puts into unheld; change the two together.
    if (kind == IndexKind::Web && utf8.find("\xEF\xBF\xBD") == std::string_view::npos &&
        c.unheld.find("not UTF-8") == std::string::npos) {
      form = browserAddress(utf8);
    }
    if (!form) {
      out.rejected = "holds " + count + ": " + c.unheld;
      return out;
    }
    if (mode == FieldMode::Strict) {
      out.rejected = "holds " + count + " (the form browsers use would be " + *form + ")";
      return out;
    }
    out.bytes = *form;
    out.change = count + ", stored in the form browsers use";
  }
  // Checked last, on the bytes that would be stored, as the browser form can be longer than the
  // text given. Too long means rejected, not cut, since a shortened address is a different one.
  if (out.bytes.size() > static_cast<std::size_t>(ADDRESS_WIDTH)) {
    out.rejected = "has " + std::to_string(out.bytes.size()) + " characters, more than the " +
                   std::to_string(ADDRESS_WIDTH) + " an address holds";
  }
  return out;
}

namespace {

std::string markedName(const Imported& item, FieldMode mode, Notes& notes) {
  std::string name = field(item, "name", item.name, NAME_WIDTH, mode, notes);
  // Tested on the converted bytes, because the mark is a byte value in the slot and not a
  // character of the outside text.
  if (!name.empty() && static_cast<unsigned char>(name.front()) == DELETED_MARK) {
    const bool refused = mode != FieldMode::Lenient;
    notes.lines.push_back(
        {refused ? ChangeKind::Refused : ChangeKind::Changed,
         (item.where.empty() ? "" : item.where + ": ") +
             (refused ? "name: begins with the character that marks a deleted entry"
                      : "name: begins with the character that marks a deleted entry, stored "
                        "with a space before it")});
    ++notes.changedFields;
    if (refused) {
      ++notes.refusedFields;
      notes.refusals.push_back(notes.lines.back().text);
    }
    // Done in the refusing modes too, so the name returned does not begin with the mark. The space
    // makes it one byte longer, hence the second cut to the width.
    name.insert(name.begin(), ' ');
    if (name.size() > static_cast<std::size_t>(NAME_WIDTH)) name.resize(NAME_WIDTH);
  }
  return name;
}

std::string prefix(const Imported& item) { return item.where.empty() ? "" : item.where + ": "; }

}  // namespace

// The address is judged first, so an item without a usable one leaves no notes about its name or
// What?. In Lenient mode the reason then comes back in rejected alone. A refused name or What?
// still yields an entry, so Strict and Typed callers must check the refusals in notes as well.
Kept keptEntry(const Imported& item, IndexKind kind, FieldMode mode, Notes& notes) {
  const AddressText address = addressRule(item.address, kind, mode);
  if (!address.rejected.empty()) {
    if (mode != FieldMode::Lenient) {
      notes.lines.push_back({ChangeKind::Refused, prefix(item) + "address: " + address.rejected});
      notes.refusals.push_back(notes.lines.back().text);
      ++notes.changedFields;
      ++notes.refusedFields;
    }
    return {std::nullopt, address.rejected};
  }
  const std::string name = markedName(item, mode, notes);
  if (!address.change.empty()) {
    notes.lines.push_back({ChangeKind::Changed, prefix(item) + "address: " + address.change});
    ++notes.changedFields;
  }
  const std::string what = field(item, "what", item.what, WHAT_WIDTH, mode, notes);
  return {makeEntry(name, address.bytes, what), {}};
}

IndexEntry entryOf(const Imported& item, FieldMode mode, Notes& notes) {
  // Separate statements keep the notes in the order name, address, What?; as arguments of one call
  // the three could run in any order.
  const std::string name = markedName(item, mode, notes);
  const std::string address = field(item, "address", item.address, ADDRESS_WIDTH, mode, notes);
  const std::string what = field(item, "what", item.what, WHAT_WIDTH, mode, notes);
  return makeEntry(name, address, what);
}

void Notes::add(const Notes& other) {
  // Other must be a different object, as a vector cannot insert a range of its own elements.
  lines.insert(lines.end(), other.lines.begin(), other.lines.end());
  refusals.insert(refusals.end(), other.refusals.begin(), other.refusals.end());
  changedFields += other.changedFields;
  refusedFields += other.refusedFields;
  latinFields += other.latinFields;
}

Imported trimmedItem(const Imported& item) {
  return {trimmedEnds(item.name), trimmedEnds(item.address), trimmedEnds(item.what), item.where};
}

IndexEntry importedEntry(const Imported& item, FieldMode mode, Notes& notes) {
  // Trimming before the rule means that a line break at the end of a name is no change: "Ann" with
  // a trailing LF passes even in Strict, while one in the middle is refused.
  return entryOf(trimmedItem(item), mode, notes);
}

std::string outsideText(std::string_view slot) {
  // For "ab" padded with spaces, end is 1 and two bytes are kept; a slot of spaces alone gives
  // npos and so an empty text. Spaces in front stay.
  const std::size_t end = slot.find_last_not_of(' ');
  return ansiToUtf8(end == std::string_view::npos ? std::string_view() : slot.substr(0, end + 1));
}

std::string outsideName(const IndexEntry& entry) {
  std::string_view name = entryName(entry);
  if (isDeleted(entry)) name.remove_prefix(1);
  return outsideText(name);
}

}  // namespace formats
