// Sort's two steps over the working array: dropping deleted entries, and the
// in-place quicksort whose exact exchanges fix the order of equal entries.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/index_store.h"

// The character a sort key starts at, counted from 1.
constexpr int SORT_BY_NAME = 1;
constexpr int SORT_BY_ADDRESS = NAME_WIDTH + 1;

// Moves the entries 0..count-1 that do not start with DELETED_MARK to the
// front, in their order; returns how many there are.
std::int32_t removeDeleted(std::vector<IndexEntry>& entries, std::int32_t count);

// Compares the characters from startCharacter (counted from 1) to
// ENTRY_LENGTH as unsigned bytes: negative, 0 or positive. A shorter entry
// compares as its characters, before any longer one it begins.
int compareEntries(std::string_view a, std::string_view b, int startCharacter);

// Sorts entries 0..count-1 in place by compareEntries from startCharacter,
// descending with the result reversed.
void sortEntries(std::vector<IndexEntry>& entries, std::int32_t count, int startCharacter,
                 bool descending);
