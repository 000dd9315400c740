// The text the index listing and Find hand to the list viewer, and the bytes
// the IDX writer puts in a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"

// The number right-aligned in four characters (a longer number keeps its
// last four digits), one space, then the entry's bytes unchanged.
std::string numberedLine(std::int32_t number, std::string_view entry);

// Lines 0..count-1, each followed by CR LF: the IDX writer's bytes when the
// lines are entries, the listing's and Find's when they are numbered lines.
std::string crLfLines(const std::vector<std::string>& lines, std::int32_t count);
