/*
 * Turns the JSON bookmark tree of a Chromium profile into a flat list of items. The document is
 * checked for a "roots" object first, then three roots are walked in a fixed order, one that is
 * missing or malformed being passed over. The callback judges a node at a time: it returns a name
 * for a folder to go into and nullopt otherwise, while links and skip notes collect in the one
 * Parsed it captures by reference.
 */
#include "formats/chromium_bookmarks.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "formats/bookmark_html.h"
#include "formats/json_bookmarks.h"
#include "formats/profile_folders.h"
#include "formats/text_parts.h"

namespace formats {

Parsed parseChromiumBookmarks(std::string_view text) {
  const nlohmann::json doc = boundedJson(text, "the Bookmarks file");
  // The contains test must come before the indexing: on a const document, operator[] with a
  // missing key is undefined behaviour, not a null.
  if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_object()) {
    throw FormatError("not a browser's Bookmarks file (no \"roots\"); nothing imported");
  }
  Parsed parsed;
  // Declared outside the loop so that the walks of the three roots share one counter.
  std::size_t number = 0;
  for (const char* root : {"bookmark_bar", "other", "synced"}) {
    const auto it = doc["roots"].find(root);
    if (it == doc["roots"].end() || !it->is_object()) continue;
    const auto kids = it->find("children");
    if (kids == it->end() || !kids->is_array()) continue;
    walkBookmarkTree(*kids, jsonString(*it, "name"), number,
                     [&parsed](const nlohmann::json& node, const std::string& where,
                               const std::vector<std::string>& folders, std::size_t depth,
                               bool hasChildren) -> std::optional<std::string> {
                       const std::string type = jsonString(node, "type");
                       if (type == "folder") {
                         if (!hasChildren) return std::nullopt;
                         if (depth >= MAX_FOLDER_DEPTH) {
                           parsed.skipped.push_back(where + ": folders nested too deep");
                           return std::nullopt;
                         }
                         return jsonString(node, "name");
                       }
                       if (type != "url") return std::nullopt;
                       const std::string url = jsonString(node, "url");
                       if (url.empty()) {
                         parsed.skipped.push_back(where + ": a link without an address");
                       } else {
                         checkItemCount(parsed);
                         std::string name = jsonString(node, "name");
                         // A name of blanks alone gives way to the address, so the item is not
                         // nameless.
                         if (trimBlanks(name).empty()) name = url;
                         parsed.items.push_back({std::move(name), url, folderPath(folders), where});
                       }
                       return std::nullopt;
                     });
  }
  return parsed;
}

}  // namespace formats
