// The walk Find and Modify share: each entry of the borrowed index in turn,
// under the hourglass and with its progress text, and the ones that match.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/match.h"

// Walks entries 1 to workCount of the borrowed index for key (folded) in
// field, showing "CheckIng ... File #i" for each; calls onMatch with the item
// number of each match, and stops when it returns false.
void walkMatches(SearchField field, const std::string& key,
                 const std::function<bool(std::int32_t)>& onMatch);
