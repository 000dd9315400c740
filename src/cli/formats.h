// The outside formats an index is imported from and exported to: the bookmark
// HTML that browsers read and write, RFC 4180 CSV with the header
// name,address,what, and vCard (3.0 and 4.0 read, 4.0 written).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/fields.h"
#include "core/index_store.h"

namespace cli {

// Items read, and what was passed over, one report line each.
struct Parsed {
  std::vector<Imported> items;
  std::vector<std::string> skipped;
};

// Bookmark HTML: each link's text is the name and its HREF the address; its
// description (DD) is What?, or else the path of folders it is in. Links that
// are not addresses (none, or place: queries) are skipped.
Parsed parseBookmarkHtml(std::string_view html);
// RFC 4180; the first record is the header and must name the name and
// address columns. Throws Failure on a quoted field that never ends.
Parsed parseCsv(std::string_view csv);
// One item per EMAIL of a card: FN (or N) as the name, NOTE as What?.
Parsed parseVcard(std::string_view vcard);

// The folder path that becomes What? for a link without a description.
std::string folderPath(const std::vector<std::string>& folders);

// Exports of entries that are not deleted, in index order.
std::string bookmarkHtml(const std::vector<IndexEntry>& entries);
std::string csvText(const std::vector<IndexEntry>& entries);
std::string vcardText(const std::vector<IndexEntry>& entries);
// Every entry, deleted ones included: number, name, address, what, deleted.
std::string entriesJson(const std::vector<IndexEntry>& entries,
                        const std::vector<std::int32_t>& numbers);

}  // namespace cli
