// Entry bytes to UTF-8 and back: every byte survives, and text the code page
// cannot hold is refused rather than replaced.
#include "core/ansi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(Ansi, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));

  const std::optional<std::string> back = utf8ToAnsi(ansiToUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);

  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = ansiToUnicode(static_cast<unsigned char>(b));
    EXPECT_TRUE(seen.insert(cp).second)
        << "two bytes share U+" << std::hex << static_cast<unsigned>(cp);
    EXPECT_EQ(unicodeToAnsi(cp), b);
  }
}

TEST(Ansi, KnownCodePoints) {
  const struct {
    unsigned char byte;
    char32_t codePoint;
  } cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x99, 0x2122},
      {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xD7, 0x00D7}, {0xE9, 0x00E9},
      {0xFB, 0x00FB}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(ansiToUnicode(c.byte), c.codePoint);
  }
  EXPECT_EQ(ansiToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(Ansi, CodePointsWithoutAByte) {
  // U+0080 and U+009F are C1 controls whose bytes hold other characters.
  for (char32_t cp : {0x0080u, 0x009Fu, 0x0100u, 0x20ADu, 0xFFFDu, 0x1F600u, 0x110000u}) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    EXPECT_EQ(unicodeToAnsi(cp), -1);
  }
}

TEST(Ansi, Utf8ToAnsiRefusesRatherThanReplaces) {
  const char* refused[] = {
      "\xC4\x80",          // U+0100, no byte for it
      "ok \xC2\x80",       // U+0080
      "\xF0\x9F\x98\x80",  // an emoji
      "\xC3",              // cut short
      "\xC3\x41",          // lead byte without its continuation
      "\x80",              // lone continuation
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong '/'
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",
  };
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(utf8ToAnsi(text).has_value());
  }
  EXPECT_EQ(utf8ToAnsi("Caf\xC3\xA9 \xE2\x82\xAC"), std::optional<std::string>("Caf\xE9 \x80"));
  EXPECT_EQ(utf8ToAnsi(std::string("a\0b", 3)), std::optional<std::string>(std::string("a\0b", 3)));
}

TEST(Ansi, DecodeReplacesEachBrokenCharacterOnce) {
  const struct {
    std::string utf8;
    std::u32string expected;
  } cases[] = {
      {"a\xC3", U"a\uFFFD"},
      {"\xE2\x82x", U"\uFFFDx"},                // cut-short three-byte form
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // C0 is never a lead byte
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(decodeUtf8(c.utf8), c.expected);
  }
}

TEST(Ansi, EncodeDecodeEveryCodePoint) {
  std::u32string all;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp < 0xD800 || cp > 0xDFFF) all.push_back(cp);
  }
  EXPECT_EQ(decodeUtf8(encodeUtf8(all)), all);

  EXPECT_EQ(encodeUtf8(U"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
  const char32_t invalid[] = {0xD800, 0x110000};
  EXPECT_EQ(encodeUtf8(std::u32string_view(invalid, 2)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}
