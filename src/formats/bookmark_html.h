// The bookmark HTML that browsers read and write, parsed with gumbo.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

// Files whose folders (or other elements) nest deeper than this are refused:
// no real export nests more than a few dozen, and the tree builder's time
// grows with the square of the depth.
constexpr std::size_t MAX_BOOKMARK_DEPTH = 1000;
// The HTML is read only up to this size without its icons: the tree builder
// takes some twenty times the text in memory, and 5001 links are under 2 MB.
constexpr std::size_t MAX_BOOKMARK_HTML_BYTES = 16u << 20;

// Each link's text is the name (its address when it has none) and its HREF
// the address; What? is the path of folders it is in, its TAGS in brackets
// and its description (DD) after them. Links that are not addresses (none,
// or place: queries) are skipped. Throws FormatError for elements nested
// deeper than MAX_BOOKMARK_DEPTH.
Parsed parseBookmarkHtml(std::string_view html);
// The HTML without the ICON and ICON_URI attributes of its links.
std::string withoutIcons(std::string_view html);
// How deep the file's elements nest (folder lists and any other element that
// has an end tag), as the tree builder would nest them at most.
std::size_t nestingDepth(std::string_view html);
// The entries that are not deleted, in index order.
std::string bookmarkHtml(const std::vector<IndexEntry>& entries);
// The items as links, What? as each one's description; text as read (UTF-8).
std::string bookmarkHtmlOf(const std::vector<Imported>& items);

// The folder path that becomes What? for a link without a description:
// the folders' names joined by " / ", empty ones left out.
std::string folderPath(const std::vector<std::string>& folders);

}  // namespace formats
