// Outside text (UTF-8) into an entry's slots: every character the index's code
// page cannot hold and every field cut to its slot is reported, and no field
// carries a line break, a NUL or another control character into a record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"

namespace cli {

// One item read from outside: its fields in UTF-8, and where it came from
// ("line 12", "bookmark 3") for the reports.
struct Imported {
  std::string name, address, what;
  std::string where;
};

struct Notes {
  std::vector<std::string> lines;  // one report per changed field
  int changedFields = 0;
};

// The field as slot bytes of at most width: control characters become spaces
// (CR LF one space), the text is trimmed of spaces at both ends, characters
// without a Windows-1252 byte become '?', and the rest is cut to width.
std::string slotText(std::string_view utf8, int width, const std::string& where,
                     std::string_view field, Notes& notes);

// The entry an imported item becomes. A name whose first byte would be the
// deletion mark gets a space before it, so the entry does not read as deleted.
IndexEntry importedEntry(const Imported& item, Notes& notes);

// An entry's field for the outside: UTF-8, trailing spaces trimmed.
std::string outsideText(std::string_view slot);
// The name without the deletion mark of a deleted entry.
std::string outsideName(const IndexEntry& entry);

}  // namespace cli
