/*
 * Parses untrusted-size JSON in two passes and walks the bookmark tree inside it. The first pass
 * only counts, and the document is built in memory only after it has passed. The walk keeps its
 * own stack and leaves the meaning of each object to the visitor, whose answer decides whether a
 * folder is entered.
 */
#include "formats/json_bookmarks.h"

#include "formats/parsed.h"

namespace formats {

namespace {

// Counts depth and values without building anything; stops at a bound.
struct BoundsSax : nlohmann::json_sax<nlohmann::json> {
  // depth counts the containers open now, values everything met so far. Keys are not counted.
  std::size_t depth = 0, values = 0;
  std::string problem;
  bool value() {
    if (++values > MAX_JSON_VALUES) {
      problem = "more than " + std::to_string(MAX_JSON_VALUES) + " values";
      return false;
    }
    return true;
  }
  // A container counts as a value too, so [[],[]] makes three. Returning false ends the parse,
  // with the reason left in problem.
  bool open() {
    if (++depth > MAX_JSON_DEPTH) {
      problem = "nested more than " + std::to_string(MAX_JSON_DEPTH) + " deep";
      return false;
    }
    return value();
  }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    problem = "not JSON (broken at byte " + std::to_string(position) + ")";
    return false;
  }
};

}  // namespace

nlohmann::json boundedJson(std::string_view text, const std::string& what) {
  BoundsSax sax;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax) || !sax.problem.empty()) {
    throw FormatError(what + " is " + (sax.problem.empty() ? "not JSON" : sax.problem) +
                      "; nothing imported");
  }
  // The text is parsed again from the start, now known to be valid JSON within the bounds.
  return nlohmann::json::parse(text.begin(), text.end());
}

// find gives end() on a node that is not an object, so such a node yields "" as well.
std::string jsonString(const nlohmann::json& node, const char* key) {
  const auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The stack holds pointers into the document, which must stay alive and unchanged during the walk.
// stack and folders always have the same length.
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
    // next is advanced before the push below, which may move the frames and leave frame dangling.
    const nlohmann::json& node = (*frame.children)[frame.next++];
    if (!node.is_object()) continue;
    // Folders and objects the visitor passes over use up a number too; elements that are not
    // objects do not.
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
