// The free-space text of the Utilities menu: a byte count in whole K, or in
// whole M from 3001 K on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// bytes / 1024 as "<k>K", or (bytes / 1024) / 1024 as "<m>M" when that is
// 3001 or more; divisions truncate toward zero, negatives carry a "-". The
// count is 64-bit, so today's disks show as they are.
std::string formatKilobytes(std::int64_t bytes);

// The byte count of a decimal text as the free-space dialog hands it back:
// digits with an optional sign, clamped to what 64 bits hold; nothing for
// any other text.
std::optional<std::int64_t> byteCount(std::string_view text);
