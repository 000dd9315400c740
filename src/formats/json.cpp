/*
 * Builds JSON objects from index entries and prints them in one fixed layout.
 */
#include "formats/json.h"

#include "formats/fields.h"

namespace formats {

std::string jsonText(const nlohmann::ordered_json& document) {
  return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

nlohmann::ordered_json entryFieldsJson(const IndexEntry& entry) {
  return {{"name", outsideName(entry)},
          {"address", outsideText(entryAddress(entry))},
          {"what", outsideText(entryWhat(entry))},
          {"deleted", isDeleted(entry)}};
}

// ordered_json keeps insertion order, so number, set first, stays ahead of the fields that update
// appends.
nlohmann::ordered_json entryJson(const IndexEntry& entry, std::int32_t number) {
  nlohmann::ordered_json object = {{"number", number}};
  object.update(entryFieldsJson(entry));
  return object;
}

std::string entriesJson(const std::vector<IndexEntry>& entries,
                        const std::vector<std::int32_t>& numbers) {
  // Made an array explicitly so that no entries print as [] and not as null.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  // Unless numbers is empty, it must hold at least one number per entry.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    array.push_back(
        entryJson(entries[i], numbers.empty() ? static_cast<std::int32_t>(i + 1) : numbers[i]));
  }
  return jsonText(array);
}

}  // namespace formats
