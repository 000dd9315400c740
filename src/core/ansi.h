// Conversion between entry bytes (Windows-1252) and UTF-8 text, with a
// table that is a bijection on all 256 bytes, so bytes survive a round trip.
#pragma once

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
