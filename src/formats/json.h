// JSON output of entries and the one way JSON is written: two-space
// indentation, bytes that are not UTF-8 replaced, a line end after it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/index_store.h"

namespace formats {

// The document as text.
std::string jsonText(const nlohmann::ordered_json& document);

// One entry's fields as an object: name, address, what, deleted.
nlohmann::ordered_json entryFieldsJson(const IndexEntry& entry);

// One entry as an object: number, name, address, what, deleted.
nlohmann::ordered_json entryJson(const IndexEntry& entry, std::int32_t number);

// An array of objects number, name, address, what, deleted, deleted entries
// included; numbers are the item numbers (empty: 1, 2, ...).
std::string entriesJson(const std::vector<IndexEntry>& entries,
                        const std::vector<std::int32_t>& numbers);

}  // namespace formats
