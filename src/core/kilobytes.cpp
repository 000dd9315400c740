/*
 * Turns a byte count into short K or M text and reads a count from decimal text, with no state
 * between the two.
 */
#include "core/kilobytes.h"

#include <charconv>
#include <limits>

std::string formatKilobytes(std::int64_t bytes) {
  const std::int64_t k = bytes / 1024;
  // 3073024 bytes are 3001 K, shown as "2M"; 1024 bytes fewer show as "3000K".
  if (k >= 3001) return std::to_string(k / 1024) + "M";
  return std::to_string(k) + "K";
}

std::optional<std::int64_t> byteCount(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  // Checked before from_chars, which takes a minus itself and would let "--5" through.
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}
