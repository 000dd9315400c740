// The match rule over entry bytes, folded slot by slot without a copy on the
// heap, so Find and Modify walk a full index at the speed of the bytes.
#include "core/match.h"

#include <algorithm>
#include <array>

SearchSlot searchSlot(SearchField field) {
  switch (field) {
    case SearchField::Address:
      return {NAME_WIDTH + 1, ADDRESS_WIDTH, "Address"};
    case SearchField::What:
      return {NAME_WIDTH + ADDRESS_WIDTH + 1, WHAT_WIDTH, "What?"};
    case SearchField::Name:
      break;
  }
  return {1, NAME_WIDTH, "Name"};
}

std::string foldText(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(foldByte(static_cast<unsigned char>(c)));
  return out;
}

std::string upperText(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(upperByte(static_cast<unsigned char>(c)));
  return out;
}

bool entryMatches(const IndexEntry& entry, SearchField field, std::string_view foldedKey) {
  if (foldedKey == "*") return true;
  const SearchSlot slot = searchSlot(field);
  const auto start = static_cast<std::size_t>(slot.start - 1);
  const std::string_view all(entry);
  const std::string_view text =
      start < all.size() ? all.substr(start, static_cast<std::size_t>(slot.width)) : "";
  std::array<char, WHAT_WIDTH> folded{};
  std::transform(text.begin(), text.end(), folded.begin(),
                 [](char c) { return static_cast<char>(foldByte(static_cast<unsigned char>(c))); });
  return std::string_view(folded.data(), text.size()).find(foldedKey) != std::string_view::npos;
}
