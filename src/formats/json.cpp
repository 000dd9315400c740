#include "formats/json.h"

#include "formats/fields.h"
#include "formats/parsed.h"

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

nlohmann::ordered_json entryJson(const IndexEntry& entry, std::int32_t number) {
  nlohmann::ordered_json object = {{"number", number}};
  object.update(entryFieldsJson(entry));
  return object;
}

std::string entriesJson(const std::vector<IndexEntry>& entries,
                        const std::vector<std::int32_t>& numbers) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    array.push_back(
        entryJson(entries[i], numbers.empty() ? static_cast<std::int32_t>(i + 1) : numbers[i]));
  }
  return jsonText(array);
}

}  // namespace formats

namespace formats {

namespace {

// Counts depth and values without building anything; stops at a bound.
struct BoundsSax : nlohmann::json_sax<nlohmann::json> {
  std::size_t depth = 0, values = 0;
  std::string problem;
  bool value() {
    if (++values > MAX_JSON_VALUES) {
      problem = "more than " + std::to_string(MAX_JSON_VALUES) + " values";
      return false;
    }
    return true;
  }
  bool open() {
    if (++depth > MAX_JSON_DEPTH) {
      problem = "nested more than " + std::to_string(MAX_JSON_DEPTH) + " deep";
      return false;
    }
    return value();
  }
  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override { return value(); }
  bool string(string_t&) override { return value(); }
  bool binary(binary_t&) override { return value(); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override {
    --depth;
    return true;
  }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override {
    --depth;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    problem = "not JSON (broken at byte " + std::to_string(position) + ")";
    return false;
  }
};

}  // namespace

nlohmann::json boundedJson(std::string_view text, const std::string& what) {
  BoundsSax sax;
  if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax) || !sax.problem.empty()) {
    throw FormatError(what + " is " + (sax.problem.empty() ? "not JSON" : sax.problem) +
                      "; nothing imported");
  }
  return nlohmann::json::parse(text.begin(), text.end());
}

}  // namespace formats
