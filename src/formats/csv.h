// RFC 4180 CSV with the header name,address,what, read and written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

// The first record is the header and must name the name and address columns
// (what is optional, any order, letter case ignored). Throws FormatError on a
// quoted field that never ends or a header without those columns.
Parsed parseCsv(std::string_view csv);
// The entries that are not deleted, in index order, CR LF line ends.
std::string csvText(const std::vector<IndexEntry>& entries);

}  // namespace formats
