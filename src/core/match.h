// The search rule of Find and Modify: which slot of an entry is searched, the
// byte rules for folding to lower case and raising to capitals, and whether
// an entry matches a folded search text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/index_store.h"

// The slot searched; the values are the numbers the dispatcher gives.
enum class SearchField { Name = 1, Address = 2, What = 3 };

struct SearchSlot {
  int start;  // first character, counted from 1
  int width;
  std::string_view label;  // as the search prompt names it
};

// Name 1/60 "Name", Address 61/60 "Address", What 121/120 "What?".
SearchSlot searchSlot(SearchField field);

// A-Z and 192-222 move 32 up (so 215 becomes 247); other bytes stay.
constexpr unsigned char foldByte(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 192 && b <= 222) ? static_cast<unsigned char>(b + 32) : b;
}
// a-z and 224-254 move 32 down; other bytes stay.
constexpr unsigned char upperByte(unsigned char b) {
  return (b >= 'a' && b <= 'z') || (b >= 224 && b <= 254) ? static_cast<unsigned char>(b - 32) : b;
}

// The byte rules over entry bytes (Windows-1252).
std::string foldText(std::string_view bytes);
std::string upperText(std::string_view bytes);

// True when foldedKey is "*" alone, or occurs anywhere in the entry's slot for
// field, folded, trailing spaces included; an entry shorter than the slot
// gives the characters it has.
bool entryMatches(const IndexEntry& entry, SearchField field, std::string_view foldedKey);
