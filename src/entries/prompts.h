// The two questions the entry commands ask through the string prompt: an
// item number, and a search text.
#pragma once

#include <string>
#include <string_view>

#include "core/match.h"

// Asks for an item number of the current index, with the hint of its range
// and room for as many digits as its count has; sets workCount to the
// count. Returns the typed text, empty when the prompt was cancelled.
std::string promptItemNumber(std::string_view prompt, std::string_view preset);

// Asks for the text Find and Modify search field for, and makes the bare
// file name current. Returns entry bytes (Windows-1252), possibly empty.
std::string promptSearchText(SearchField field);

// The number in a text CHK_VALU accepted.
std::int32_t itemNumberIn(std::string_view text);
