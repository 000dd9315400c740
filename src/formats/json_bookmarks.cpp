#include "formats/json_bookmarks.h"

namespace formats {

std::string jsonString(const nlohmann::json& node, const char* key) {
  const auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void walkBookmarkTree(const nlohmann::json& children, const std::string& top, std::size_t& number,
                      const BookmarkVisit& visit) {
  struct Frame {
    const nlohmann::json* children;
    std::size_t next;
  };
  std::vector<Frame> stack{{&children, 0}};
  std::vector<std::string> folders{top};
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
    const auto sub = node.find("children");
    const bool hasChildren = sub != node.end() && sub->is_array();
    std::optional<std::string> folder = visit(node, where, folders, stack.size(), hasChildren);
    if (folder && hasChildren) {
      folders.push_back(std::move(*folder));
      stack.push_back({&*sub, 0});
    }
  }
}

}  // namespace formats
