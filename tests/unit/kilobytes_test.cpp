// The free-space text: whole K below 3001 K, whole M from there, on 64-bit
// counts; and the dialog's decimal text read back.
#include "core/kilobytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(FormatKilobytes, KUpTo3000ThenMWithTruncatingDivisions) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0K"},
      {1023, "0K"},
      {1024, "1K"},
      {3000000, "2929K"},
      {3073023, "3000K"},  // 3000.99 K: still K
      {3073024, "2M"},     // exactly 3001 K
      {524288000, "500M"},
      {-3000000, "-2929K"},
      {-3073024, "-3001K"},  // only a positive count turns to M
      {2147483647, "2047M"},
      {5000000000, "4768M"},  // beyond 32 bits: today's disks
      {4000000000000, "3814697M"},
      {std::numeric_limits<std::int64_t>::max(), "8796093022207M"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatKilobytes(c.bytes), c.text) << c.bytes;
}

TEST(ByteCount, DecimalDigitsWithASignClampedTo64Bits) {
  EXPECT_EQ(byteCount("3000000"), 3000000);
  EXPECT_EQ(byteCount("5000000000"), 5000000000);
  EXPECT_EQ(byteCount("-12"), -12);
  EXPECT_EQ(byteCount("99999999999999999999999"), std::numeric_limits<std::int64_t>::max());
  for (const char* bad : {"", "-", "12a", " 12", "1.5"}) {
    EXPECT_EQ(byteCount(bad), std::nullopt) << bad;
  }
}

}  // namespace
