// The walk both browsers' JSON bookmark files share: a tree of objects whose
// folders hold a "children" array, read depth first with an explicit stack.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace formats {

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
