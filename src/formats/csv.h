// CSV (RFC 4180 and the loose forms address books and bookmarking services
// write): the header layouts found by their column names, read; our own
// layout name,address,what written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

// The first record is the header: its separator (',', ';' or tab, the most
// frequent of them) and its columns, found by name with letter case and
// spaces ignored: name, display name or title (else first, middle and last
// name), the address or url, or one e-mail column after another (each gives
// an entry), what, note(s) or description, folder, tags. A header with
// neither an address nor an e-mail column throws FormatError, and so does a
// quoted field that never ends. Lines end in CR, LF or CR LF.
Parsed parseCsv(std::string_view csv);
// Whether the text's first line is a header parseCsv reads.
bool isCsvHeader(std::string_view text);
// The entries that are not deleted, in index order, CR LF line ends.
std::string csvText(const std::vector<IndexEntry>& entries);
// The items in the same layout, their text as read (UTF-8).
std::string csvOf(const std::vector<Imported>& items);

}  // namespace formats
