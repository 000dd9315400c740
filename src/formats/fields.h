// The field rule: outside text (UTF-8) into an entry's slots. One rule for
// every way an entry comes from outside: by mode it refuses (Strict) or fixes
// and cuts (Lenient) a field that the index cannot hold as it is. No field
// carries a line break, a NUL or another control character into a record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

enum class FieldMode {
  Strict,   // a field that would change is refused
  Lenient,  // it is changed: control characters to spaces, unheld characters to '?', cut
};

// What the rule made of one field.
struct FieldText {
  std::string bytes;                 // the slot bytes, changed as Lenient changes them
  std::vector<std::string> changes;  // one phrase per change made (Lenient) or refused (Strict)
};

// The field as slot bytes of at most width. Control characters (CR LF as
// one) become a space, characters without a Windows-1252 byte become '?',
// and the rest is cut to width; each is a change, which Strict refuses.
FieldText fieldRule(std::string_view utf8, int width, FieldMode mode);

struct Notes {
  std::vector<std::string> lines;  // one report per change, "where: field: phrase"
  int changedFields = 0;           // fields changed (Lenient) or refused (Strict)
};

// The entry the three fields become by the rule. A name whose first byte
// would be the deletion mark is a change too: Lenient puts a space before it
// so the entry does not read as deleted. Nothing is trimmed.
IndexEntry entryOf(const Imported& item, FieldMode mode, Notes& notes);

// The entry an imported item becomes: each field trimmed of spaces and
// control characters at both ends, then entryOf.
IndexEntry importedEntry(const Imported& item, FieldMode mode, Notes& notes);

// An entry's field for the outside: UTF-8, trailing spaces trimmed.
std::string outsideText(std::string_view slot);
// The name without the deletion mark of a deleted entry.
std::string outsideName(const IndexEntry& entry);

}  // namespace formats
