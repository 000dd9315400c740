// The rules of typed and changed entries.
#include "core/entry_rules.h"

std::string_view trimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // A byte other than a space exists here, so the backward search finds one too: for "  ab " first
  // is 2, the last is 3, and the length is 2.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::int32_t findDuplicate(IndexKind kind, const IndexEntry& entry,
                           const std::vector<IndexEntry>& entries, std::int32_t count) {
  const std::size_t start = kind == IndexKind::Web ? NAME_WIDTH : 0;
  const std::size_t width = kind == IndexKind::Web ? ADDRESS_WIDTH : NAME_WIDTH + ADDRESS_WIDTH;
  // The new entry must reach at least to start, since substr throws past the end; stored entries
  // are checked for that below.
  const std::string_view key = std::string_view(entry).substr(start, width);
  for (std::int32_t i = 0; i < count && static_cast<std::size_t>(i) < entries.size(); ++i) {
    const std::string_view stored(entries[static_cast<std::size_t>(i)]);
    if (stored.size() >= start && stored.substr(start, width) == key) return i;
  }
  return -1;
}

IndexEntry changedEntry(std::string_view previousName, std::string_view name,
                        std::string_view address, std::string_view what) {
  std::string newName(trimSpaces(name));
  if (newName.empty()) {
    // Cut or padded to the full slot, so front() has a byte even when the previous name is empty.
    // The mark overwrites the first byte and doesn't shift the name.
    newName = std::string(previousName.substr(0, NAME_WIDTH));
    newName.resize(NAME_WIDTH, ' ');
    newName.front() = static_cast<char>(DELETED_MARK);
  }
  return makeEntry(newName, trimSpaces(address), trimSpaces(what));
}

std::string lineBreaksAsSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      out += ' ';
      // Skips the LF of a CR LF pair, so the pair gives one space, while LF CR gives two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}
