#include "formats/chromium_bookmarks.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/paths.h"
#include "formats/bookmark_html.h"
#include "formats/json.h"
#include "formats/profile_folders.h"
#include "formats/text_parts.h"

namespace formats {

Parsed parseChromiumBookmarks(std::string_view text) {
  const nlohmann::json doc = boundedJson(text, "the Bookmarks file");
  if (!doc.is_object() || !doc.contains("roots") || !doc["roots"].is_object()) {
    throw FormatError("not a browser's Bookmarks file (no \"roots\"); nothing imported");
  }
  Parsed parsed;
  auto textOf = [](const nlohmann::json& node, const char* key) {
    const auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  struct Frame {
    const nlohmann::json* children;
    std::size_t next;
  };
  std::size_t number = 0;
  for (const char* root : {"bookmark_bar", "other", "synced"}) {
    const auto it = doc["roots"].find(root);
    if (it == doc["roots"].end() || !it->is_object()) continue;
    std::vector<std::string> folders{textOf(*it, "name")};
    std::vector<Frame> stack;
    const auto kids = it->find("children");
    if (kids != it->end() && kids->is_array()) stack.push_back({&*kids, 0});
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
      if (type == "folder") {
        const auto sub = node.find("children");
        if (sub == node.end() || !sub->is_array()) continue;
        if (stack.size() >= MAX_FOLDER_DEPTH) {
          parsed.skipped.push_back(where + ": folders nested too deep");
          continue;
        }
        folders.push_back(textOf(node, "name"));
        stack.push_back({&*sub, 0});
      } else if (type == "url") {
        const std::string url = textOf(node, "url");
        if (url.empty()) {
          parsed.skipped.push_back(where + ": a link without an address");
        } else {
          checkItemCount(parsed);
          std::string name = textOf(node, "name");
          if (trimBlanks(name).empty()) name = url;
          parsed.items.push_back({std::move(name), url, folderPath(folders), where});
        }
      }
    }
  }
  return parsed;
}

std::string defaultChromiumProfile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const std::string config = xdg != nullptr && *xdg == '/' ? xdg : homeFolder() + "/.config";
  for (const char* browser : {"chromium", "google-chrome"}) {
    const std::string p = config + "/" + browser + "/Default";
    if (isFolder(p)) return p;
  }
  throw FormatError("no " + config + "/chromium/Default; give --profile");
}

}  // namespace formats
