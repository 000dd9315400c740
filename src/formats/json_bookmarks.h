// What reading both browsers' JSON bookmark files shares: the document parsed
// within bounds, and the walk of its tree of objects whose folders hold a
// "children" array, depth first with an explicit stack.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// JSON read from outside is parsed only when it nests no deeper and holds no
// more values than these: far beyond any bookmark file, and bounded in memory.
constexpr std::size_t MAX_JSON_DEPTH = 1000;
constexpr std::size_t MAX_JSON_VALUES = 2000000;

// The document, parsed after a first pass that bounds its depth and size;
// throws FormatError (what names the problem) when it is not JSON or passes
// a bound. what names the file for the messages ("a Bookmarks file").
nlohmann::json boundedJson(std::string_view text, const std::string& what);

// The string under key in node; "" when it is missing or not a string.
std::string jsonString(const nlohmann::json& node, const char* key);

// What the walk asks of each object it meets. where is "bookmark N"; folders
// are the names of the folders it stands in, outermost first; depth is 1 for
// the objects of the top array; hasChildren says node holds a "children"
// array. A folder name returned is entered (its children walked next); none
// passes the object over as a folder.
using BookmarkVisit = std::function<std::optional<std::string>(
    const nlohmann::json& node, const std::string& where, const std::vector<std::string>& folders,
    std::size_t depth, bool hasChildren)>;

// Walks the objects of the array children, under the folder named top,
// numbering each from number (kept for the next walk over another root).
void walkBookmarkTree(const nlohmann::json& children, const std::string& top, std::size_t& number,
                      const BookmarkVisit& visit);

}  // namespace formats
