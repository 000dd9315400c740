/*
 * Trims and joins the short texts of a bookmark, with bookmarkWhat built on tagList and that on
 * trimBlanks, caps how many items a reader may collect, and turns live index entries into items.
 */
#include "formats/text_parts.h"

#include "formats/fields.h"
#include "formats/parsed.h"

namespace formats {

std::string trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string tagList(std::string_view tags) {
  std::string list;
  std::size_t at = 0;
  // With at equal to the size the loop runs once more, for the empty piece after a last separator;
  // "tools,,build|" gives "tools, build", as empty pieces add nothing.
  while (at <= tags.size()) {
    std::size_t end = tags.find_first_of(",|", at);
    if (end == std::string_view::npos) end = tags.size();
    const std::string tag = trimBlanks(tags.substr(at, end - at));
    if (!tag.empty()) list += (list.empty() ? "" : ", ") + tag;
    at = end + 1;
  }
  return list;
}

std::string bookmarkWhat(std::string_view folders, std::string_view tags,
                         std::string_view description) {
  std::string what(folders);
  const std::string list = tagList(tags);
  // Each separator is written only when something stands before it, so a description alone gets no
  // colon.
  if (!list.empty()) what += (what.empty() ? "[" : " [") + list + "]";
  if (!description.empty()) what += (what.empty() ? "" : ": ") + std::string(description);
  return what;
}

void checkItemCount(const Parsed& parsed) {
  // Run before each item is added, this lets in the 100000th and throws at the next.
  if (parsed.items.size() >= MAX_ITEMS) {
    throw FormatError("more than " + std::to_string(MAX_ITEMS) +
                      " entries, far more than the 5001 an index holds; nothing imported");
  }
}

std::vector<Imported> liveItems(const std::vector<IndexEntry>& entries) {
  std::vector<Imported> items;
  for (const IndexEntry& entry : entries) {
    if (isDeleted(entry)) continue;
    items.push_back({outsideText(entryName(entry)), outsideText(entryAddress(entry)),
                     outsideText(entryWhat(entry)), ""});
  }
  return items;
}

}  // namespace formats
