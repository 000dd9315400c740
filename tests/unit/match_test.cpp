// The match rule of Find and Modify and the byte rules for folding and
// upper-casing.
#include "core/match.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ansi.h"
#include "core/index_store.h"
#include "core/shown_names.h"

// Checks how a search key is compared with one field of a fixed-width entry. searchSlot turns the
// field into a 1-based start and a width, the entry's bytes in that slot are folded byte by byte,
// and the key, which the caller has folded already, is looked for among them. A lone star skips
// the comparison. The folding and upper-casing rules are checked here for every byte value, as the
// match rests on them.
TEST(Match, SlotsOfTheFields) {
  const struct {
    SearchField field;
    int number, start, width;
    const char* label;
  } cases[] = {
      {SearchField::Name, 1, 1, 60, "Name"},
      {SearchField::Address, 2, 61, 60, "Address"},
      {SearchField::What, 3, 121, 120, "What?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(static_cast<int>(c.field), c.number);
    const SearchSlot slot = searchSlot(c.field);
    EXPECT_EQ(slot.start, c.start);
    EXPECT_EQ(slot.width, c.width);
    EXPECT_EQ(slot.label, c.label);
  }
}

TEST(Match, FoldingAndUpperCasingFollowTheByteRule) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<unsigned char>(b);
    // The pairs lie 32 apart. 215 and 247, the multiplication and division signs of Windows-1252,
    // are paired like letters, while 223 and 255 stay as they are.
    const bool folds = (b >= 65 && b <= 90) || (b >= 192 && b <= 222);
    const bool raises = (b >= 97 && b <= 122) || (b >= 224 && b <= 254);
    EXPECT_EQ(foldByte(byte), folds ? b + 32 : b);
    EXPECT_EQ(upperByte(byte), raises ? b - 32 : b);
    // The names shown in capitals follow the same rule through UTF-8.
    const std::string one(1, static_cast<char>(byte));
    // Raising the UTF-8 text must give the same as raising the byte first and converting
    // afterwards.
    EXPECT_EQ(upperShown(ansiToUtf8(one)), ansiToUtf8(upperText(one)));
  }
  EXPECT_EQ(foldByte(215), 247);
  EXPECT_EQ(upperByte(247), 215);
  EXPECT_EQ(foldText("WWW.Example.COM \xC9\xDE\xDF"), "www.example.com \xE9\xFE\xDF");
  EXPECT_EQ(upperText("web.idx \xE9\xFF"), "WEB.IDX \xC9\xFF");
}

TEST(Match, EntryMatchesItsSlotFolded) {
  // The address has 22 characters, so its 60-byte slot ends in 38 spaces: a key of 38 spaces
  // matches and one of 39 does not.
  const IndexEntry site = makeEntry("Example Site", "http://WWW.example.COM", "News \xC9t\xE9");
  // Each field is filled to its last byte, so neighbours touch without padding. A search that ran
  // past its slot would find "na" across Name and Address, or "zw" across Address and What?.
  const IndexEntry full =
      makeEntry(std::string(60, 'n'), std::string(59, 'a') + "Z", std::string(119, 'w') + "Q");
  const struct {
    const char* what;
    IndexEntry entry;
    SearchField field;
    std::string key;  // already folded, as the caller passes it
    bool matches;
  } cases[] = {
      {"star alone matches all", site, SearchField::Name, "*", true},
      {"star alone matches an empty slot", "", SearchField::What, "*", true},
      {"two stars are a search text", site, SearchField::Name, "**", false},
      {"space and star are a search text", site, SearchField::Name, " *", false},
      {"WWW finds www", site, SearchField::Address, "www", true},
      {"only in its own slot", site, SearchField::Name, "www", false},
      {"E acute finds e acute", site, SearchField::What, "\xE9t\xE9", true},
      {"folded key is not folded again", site, SearchField::Address, "WWW", false},
      {"trailing space matches the padding", site, SearchField::Address, "com ", true},
      {"the padding ends with the slot", site, SearchField::Address, std::string(39, ' '), false},
      {"the padding of a short field", site, SearchField::Address, std::string(38, ' '), true},
      {"last character of Address", full, SearchField::Address, "az", true},
      {"Address does not run into What?", full, SearchField::Address, "zw", false},
      {"Name does not run into Address", full, SearchField::Name, "na", false},
      {"last character of What?", full, SearchField::What, "wq", true},
      {"deleted entries are found too", makeEntry("\xFBgone", "x", ""), SearchField::Name, "gone",
       true},
      {"a short entry gives what it has", "abcdefghij", SearchField::Name, "hij", true},
      {"an entry shorter than the slot start", "abc", SearchField::Address, "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the entry is folded here, so a key with capitals such as "WWW" cannot match.
    EXPECT_EQ(entryMatches(c.entry, c.field, c.key), c.matches);
  }
}
