/*
 * Reads a Firefox bookmark backup in JSON into a flat list of items. The document must have a
 * "children" array at its top, and one walk covers the whole tree. The callback returns a title
 * for a container to go into and nullopt otherwise; links with a usable address are added to the
 * captured Parsed, those without one are noted as skipped.
 */
#include "formats/firefox_json.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/bookmark_html.h"
#include "formats/firefox_places.h"
#include "formats/json_bookmarks.h"
#include "formats/text_parts.h"

namespace formats {

Parsed parseFirefoxBackup(std::string_view text) {
  const nlohmann::json doc = boundedJson(text, "the bookmark backup");
  if (!doc.is_object() || !doc.contains("children") || !doc["children"].is_array()) {
    throw FormatError("not a bookmark backup (no \"children\" at its top); nothing imported");
  }
  Parsed parsed;
  std::size_t number = 0;
  walkBookmarkTree(
      doc["children"], "", number,
      [&parsed](const nlohmann::json& node, const std::string& where,
                const std::vector<std::string>& folders, std::size_t depth,
                bool hasChildren) -> std::optional<std::string> {
        const std::string type = jsonString(node, "type");
        if (type == "text/x-moz-place-container") {
          if (!hasChildren) return std::nullopt;
          const std::string guid = jsonString(node, "guid");
          // The tags root lists tagged bookmarks a second time; a link's tags are read from its
          // own "tags" text below.
          if (guid == "tags________") return std::nullopt;
          // Only containers at depth 1 have their title settled by guid; deeper ones keep their
          // own.
          return depth == 1 ? firefoxRootTitle(guid, jsonString(node, "title"))
                            : jsonString(node, "title");
        }
        if (type != "text/x-moz-place") return std::nullopt;
        const std::string uri = jsonString(node, "uri");
        if (uri.empty()) {
          parsed.skipped.push_back(where + ": a link without an address");
        } else if (uri.compare(0, 6, "place:") == 0) {
          parsed.skipped.push_back(where + ": a saved query, not an address");
        } else {
          checkItemCount(parsed);
          std::string name = jsonString(node, "title");
          if (trimBlanks(name).empty()) name = uri;
          parsed.items.push_back({std::move(name), uri,
                                  bookmarkWhat(folderPath(folders), jsonString(node, "tags"), ""),
                                  where});
        }
        return std::nullopt;
      });
  return parsed;
}

}  // namespace formats
