// The rules an entry obeys when it is typed in or changed: the duplicate
// check of each kind, the trimming of fields, the deletion mark of an
// emptied name, and texts that may never hold a line break.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"

// Leading and trailing spaces (32) only.
std::string_view trimSpaces(std::string_view text);

// The first of entries 0..count-1 that the new entry duplicates, or -1.
// Web: the Address slots are equal; E-mail: the Name and Address slots
// together. Exact bytes, letter case and trailing spaces count; deleted
// entries take part.
std::int32_t findDuplicate(IndexKind kind, const IndexEntry& entry,
                           const std::vector<IndexEntry>& entries, std::int32_t count);

// The entry a changed entry becomes from its three fields, each trimmed. An
// empty name keeps the previous name behind the deletion mark.
IndexEntry changedEntry(std::string_view previousName, std::string_view name,
                        std::string_view address, std::string_view what);

// A line break inside a record would end it in the file: CR LF, CR and LF
// each become one space.
std::string lineBreaksAsSpaces(std::string_view text);
