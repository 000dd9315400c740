// The match rule over entry bytes, folded slot by slot without a copy on the
// heap, so Find and Modify walk a full index at the speed of the bytes.
#include "core/match.h"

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
  if (foldedKey.size() > text.size()) return false;
  // The buffer is written before it is read, so it is not cleared first;
  // a plain loop lets the compiler fold many bytes at a time.
  std::array<unsigned char, WHAT_WIDTH> folded;
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size(); ++i) folded[i] = foldByte(in[i]);
  return std::string_view(reinterpret_cast<const char*>(folded.data()), text.size())
             .find(foldedKey) != std::string_view::npos;
}
