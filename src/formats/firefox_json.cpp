#include "formats/firefox_json.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/bookmark_html.h"
#include "formats/firefox_places.h"
#include "formats/json.h"
#include "formats/text_parts.h"

namespace formats {

Parsed parseFirefoxBackup(std::string_view text) {
  const nlohmann::json doc = boundedJson(text, "the bookmark backup");
  if (!doc.is_object() || !doc.contains("children") || !doc["children"].is_array()) {
    throw FormatError("not a bookmark backup (no \"children\" at its top); nothing imported");
  }
  auto textOf = [](const nlohmann::json& node, const char* key) {
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  Parsed parsed;
  struct Frame {
    const nlohmann::json* children;
    std::size_t next;
  };
  std::vector<Frame> stack{{&doc["children"], 0}};
  std::vector<std::string> folders{""};
  std::size_t number = 0;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.children->size()) {
      stack.pop_back();
      folders.pop_back();
      continue;
    }
    const nlohmann::json& node = (*frame.children)[frame.next++];
    if (!node.is_object()) continue;
    const std::string where = "bookmark " + std::to_string(++number);
    const std::string type = textOf(node, "type");
    if (type == "text/x-moz-place-container") {
      const auto sub = node.find("children");
      if (sub == node.end() || !sub->is_array()) continue;
      const std::string guid = textOf(node, "guid");
      if (guid == "tags________") continue;
      folders.push_back(stack.size() == 1 ? firefoxRootTitle(guid, textOf(node, "title"))
                                          : textOf(node, "title"));
      stack.push_back({&*sub, 0});
    } else if (type == "text/x-moz-place") {
      const std::string uri = textOf(node, "uri");
      if (uri.empty()) {
        parsed.skipped.push_back(where + ": a link without an address");
      } else if (uri.compare(0, 6, "place:") == 0) {
        parsed.skipped.push_back(where + ": a saved query, not an address");
      } else {
        checkItemCount(parsed);
        std::string name = textOf(node, "title");
        if (trimBlanks(name).empty()) name = uri;
        parsed.items.push_back({std::move(name), uri,
                                bookmarkWhat(folderPath(folders), textOf(node, "tags"), ""),
                                where});
      }
    }
  }
  return parsed;
}

}  // namespace formats
