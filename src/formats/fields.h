// The field rule: outside text (UTF-8) into an entry's slots. One rule for
// every way an entry comes from outside: by mode it refuses (Strict), or
// fixes a name or What? the index cannot hold as it is (Lenient, Typed). An
// address is never changed in what it means: it is stored exactly, in the
// form browsers treat as the same address, or not at all. No field carries
// a line break, a NUL or another control character into a record.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

enum class FieldMode {
  Strict,   // a field that would change is refused
  Lenient,  // a name or What? is changed: control characters to spaces, characters
            // without a byte in Latin letters (else '?'), cut to its width
  Typed,    // as typed by hand: only the Latin letters are allowed, the rest is refused
};

// What a change did to a field, so that a summary can list each kind apart.
enum class ChangeKind {
  Changed,  // a character stored as a space or '?', the form browsers use, a space before the mark
  Cut,      // cut to the field's width
  Latin,    // characters written in Latin letters
  Refused,  // a change the mode does not allow
};

struct Change {
  ChangeKind kind;
  std::string text;
};

// What the rule made of one field.
struct FieldText {
  std::string bytes;                  // the slot bytes, changed as the mode allows
  std::vector<Change> changes;        // one phrase per change made or refused
  std::vector<std::string> refusals;  // the phrases of changes the mode does not allow
  bool refused = false;               // there is such a change
  bool latin = false;                 // characters were written in Latin letters
};

// A name or What? as slot bytes of at most width. Control characters (CR LF
// as one) become a space, characters without a Windows-1252 byte their
// nearest Latin text (else '?'), and the rest is cut to width; each is a
// change, which Strict refuses and Typed refuses but for the Latin text.
FieldText fieldRule(std::string_view utf8, int width, FieldMode mode);

// An address as slot bytes: held exactly, or (a Web address with characters
// Windows-1252 cannot hold) in the ASCII form browsers treat as the same,
// or rejected with the reason. Strict refuses even the browser form.
struct AddressText {
  std::string bytes;
  std::string change;    // the browser form was used (empty: stored as given)
  std::string rejected;  // why the address cannot be held (empty: it can)
};
AddressText addressRule(std::string_view utf8, IndexKind kind, FieldMode mode);

struct Notes {
  std::vector<Change> lines;          // one report per change, "where: field: phrase"
  int changedFields = 0;              // fields changed (Lenient) or refused (Strict, Typed)
  int refusedFields = 0;              // fields refused
  std::vector<std::string> refusals;  // the reports of the refusals, as in lines
  int latinFields = 0;                // fields with characters written in Latin letters

  // The notes of other after these.
  void add(const Notes& other);
};

// The entry the three fields become by the rule, or nothing with the reason
// when its address cannot be held (a refusal too, for Strict and Typed). A
// name whose first byte would be the deletion mark is a change: Lenient puts
// a space before it so the entry does not read as deleted. Nothing is trimmed.
struct Kept {
  std::optional<IndexEntry> entry;
  std::string rejected;
};
Kept keptEntry(const Imported& item, IndexKind kind, FieldMode mode, Notes& notes);

// keptEntry for a Web index, an address that cannot be held cut to its width.
// For the callers whose addresses come from an index already.
IndexEntry entryOf(const Imported& item, FieldMode mode, Notes& notes);

// The item each field trimmed of spaces and control characters at both ends.
Imported trimmedItem(const Imported& item);

// The entry an imported item becomes: trimmedItem, then entryOf.
IndexEntry importedEntry(const Imported& item, FieldMode mode, Notes& notes);

// An entry's field for the outside: UTF-8, trailing spaces trimmed.
std::string outsideText(std::string_view slot);
// The name without the deletion mark of a deleted entry.
std::string outsideName(const IndexEntry& entry);

}  // namespace formats
