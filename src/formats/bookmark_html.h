// The bookmark HTML that browsers read and write, parsed with gumbo.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

// Each link's text is the name and its HREF the address; its description
// (DD) is What?, or else the path of folders it is in. Links that are not
// addresses (none, or place: queries) are skipped.
Parsed parseBookmarkHtml(std::string_view html);
// The entries that are not deleted, in index order.
std::string bookmarkHtml(const std::vector<IndexEntry>& entries);

// The folder path that becomes What? for a link without a description:
// the folders' names joined by " / ", empty ones left out.
std::string folderPath(const std::vector<std::string>& folders);

}  // namespace formats
