// The number rule behind CHK_VALU, in plain C++ so that it builds and is
// checked without the dialog library's display code.
#include "core/number_rule.h"

#include <cstddef>
#include <optional>

namespace {

// More significant digits than this cannot be in any 32-bit range, and the
// value stays far from 64-bit overflow.
constexpr std::size_t MAX_SIGNIFICANT_DIGITS = 18;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int64_t> wholeNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
  }
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  if (text.size() > MAX_SIGNIFICANT_DIGITS) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return negative ? -value : value;
}

bool isWholeNumberIn(std::int32_t minimum, std::int32_t maximum, std::string_view text) {
  const std::optional<std::int64_t> value = wholeNumber(text);
  return value && *value >= minimum && *value <= maximum;
}
