// Numbered lines and CR LF text, built in one buffer each.
#include "core/listing.h"

#include <algorithm>
#include <cstddef>

std::string numberedLine(std::int32_t number, std::string_view entry) {
  std::string digits = std::to_string(number);
  // 12345 becomes "2345". The cut also keeps the padding count below from wrapping under zero.
  if (digits.size() > 4) digits.erase(0, digits.size() - 4);
  std::string line;
  line.reserve(5 + entry.size());
  line.append(4 - digits.size(), ' ');
  line += digits;
  line += ' ';
  line += entry;
  return line;
}

std::string crLfLines(const std::vector<std::string>& lines, std::int32_t count) {
  // A negative count gives no lines, and one beyond the vector stops at its end.
  const auto n = static_cast<std::size_t>(
      std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(lines.size())));
  // Adding up the sizes first lets the buffer be reserved once.
  std::size_t size = 0;
  for (std::size_t i = 0; i < n; ++i) size += lines[i].size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (std::size_t i = 0; i < n; ++i) {
    bytes += lines[i];
    bytes += "\r\n";
  }
  return bytes;
}
