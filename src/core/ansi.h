// Conversion between entry bytes (Windows-1252) and UTF-8 text, with a
// table that is a bijection on all 256 bytes, so bytes survive a round trip.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

char32_t ansiToUnicode(unsigned char byte);
// The byte for a code point, or -1 when Windows-1252 cannot hold it.
int unicodeToAnsi(char32_t codePoint);

std::string ansiToUtf8(std::string_view ansi);
// Nothing when the text holds a character without a byte or bad UTF-8.
std::optional<std::string> utf8ToAnsi(std::string_view utf8);

// Decodes UTF-8; bad sequences become U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);
// Surrogates and values above U+10FFFF become U+FFFD.
std::string encodeUtf8(std::u32string_view text);

// One step of strict UTF-8 decoding at the start of bytes (at least one):
// no overlong forms, no surrogates, nothing above U+10FFFF. A bad sequence
// takes its longest valid-looking prefix, so one replacement stands for one
// broken character.
struct Utf8Step {
  char32_t codePoint;  // U+FFFD when !valid
  std::size_t length;  // bytes taken; at least 1
  bool valid;
};
inline Utf8Step decodeUtf8Step(std::string_view bytes) {
  constexpr char32_t REPLACEMENT = 0xFFFD;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return {REPLACEMENT, 1, false};
  }
  std::size_t taken = 1;
  for (std::size_t k = 0; k < need; ++k) {
    if (taken >= bytes.size()) return {REPLACEMENT, taken, false};
    const auto b = static_cast<unsigned char>(bytes[taken]);
    const bool ok = k == 0 ? (b >= lo && b <= hi) : (b & 0xC0) == 0x80;
    if (!ok) return {REPLACEMENT, taken, false};
    cp = (cp << 6) | (b & 0x3F);
    ++taken;
  }
  return {cp, taken, true};
}
