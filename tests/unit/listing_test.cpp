// The numbered lines of the index listing and Find, and the IDX writer's
// bytes.
#include "core/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/index_store.h"

// Fixes the byte layout of a listing. numberedLine keeps the last four digits of the number,
// right-aligned in four columns, then adds a space and the entry's bytes as they are. crLfLines
// joins the first entries, up to a given count, and ends each with CR LF; the last check passes a
// numbered line through it.
TEST(Listing, NumberedLineIsFourCharactersASpaceAndTheEntry) {
  const IndexEntry e = makeEntry("Name", "http://example.org/", "What");
  const struct {
    std::int32_t number;
    const char* start;
  } cases[] = {
      {1, "   1 "},   {9, "   9 "},    {10, "  10 "},    {12, "  12 "},
      {999, " 999 "}, {5001, "5001 "}, {12345, "2345 "}, {100000, "0000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string line = numberedLine(c.number, e);
    // 245 is 4 columns, 1 space and an entry of 240 bytes (60 + 60 + 120).
    ASSERT_EQ(line.size(), 245u);
    EXPECT_EQ(line.substr(0, 5), c.start);
    EXPECT_EQ(line.substr(5), e);
  }
  // The entry's bytes pass unchanged, deleted mark and NUL included.
  const std::string odd = std::string("\xFB\0\r", 3) + std::string(237, 'x');
  EXPECT_EQ(numberedLine(3, odd), "   3 " + odd);
}

TEST(Listing, LinesEndInCrLf) {
  std::vector<IndexEntry> entries;
  for (int i = 0; i < 10; ++i) entries.push_back(makeEntry("e" + std::to_string(i), "", ""));
  entries.push_back("");  // a slot past the count

  const std::string bytes = crLfLines(entries, 10);
  // Ten entries of 240 bytes plus 2 for CR LF each; the empty eleventh slot would add 2 more if
  // the count were ignored.
  ASSERT_EQ(bytes.size(), 2420u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(bytes.substr(i * 242, 240), entries[i]);
    EXPECT_EQ(bytes.substr(i * 242 + 240, 2), "\r\n");
  }
  EXPECT_EQ(crLfLines(entries, 0), "");
  EXPECT_EQ(crLfLines(entries, -1), "");
  // A count beyond the vector stops at its end: 5 asked of 2 gives two lines.
  EXPECT_EQ(crLfLines({"a", "b"}, 5), "a\r\nb\r\n");
  EXPECT_EQ(crLfLines({numberedLine(1, "x")}, 1), "   1 x\r\n");
}
