// The printed lines: the page headers of index and item printing, an index
// entry's line and an item's block. UTF-8 text; columns are characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "platform/system.h"

// 86 characters over spaces: from column 1 the file name, " (", count,
// " files)"; from column 42 "-page-" when a page number is given; from
// column 60 the time, four spaces and dateText.
std::string pageHeader(std::string_view fileName, std::int32_t count,
                       std::optional<std::int32_t> pageNumber, const platform::LocalTime& now,
                       std::string_view dateText);
// The number right-aligned in 4 columns, a space, the first 30 characters of
// the Name, a space and the first 50 of the Address: 86 characters.
std::string indexEntryLine(std::int32_t number, const IndexEntry& entry);
// The lines of item n's block: "File #n", the Name, the Address, the What?
// on one line or two, and 86 hyphens.
std::vector<std::string> itemBlock(std::int32_t number, const IndexEntry& entry);
// 86 hyphens.
std::string ruleLine();
