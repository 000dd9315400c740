// Windows-1252 <-> Unicode with a table that covers all 256 bytes, so entry
// bytes shown in a field and stored back come out unchanged.
#include "core/ansi.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Bytes 0x80 to 0x9F. The five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same number.
constexpr std::array<char32_t, 32> HIGH_CONTROLS = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Every other byte is the Latin-1 code point of the same number.
constexpr std::array<char32_t, 256> makeTable() {
  std::array<char32_t, 256> table{};
  for (std::size_t b = 0; b < table.size(); ++b) {
    table[b] = (b >= 0x80 && b <= 0x9F) ? HIGH_CONTROLS[b - 0x80] : static_cast<char32_t>(b);
  }
  return table;
}

constexpr std::array<char32_t, 256> ANSI_TABLE = makeTable();

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

char32_t ansiToUnicode(unsigned char byte) { return ANSI_TABLE[byte]; }

int unicodeToAnsi(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
    return static_cast<int>(codePoint);
  }
  for (std::size_t k = 0; k < HIGH_CONTROLS.size(); ++k) {
    if (HIGH_CONTROLS[k] == codePoint) return static_cast<int>(0x80 + k);
  }
  return -1;
}

std::string ansiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 2);
  for (char c : ansi) appendUtf8(out, ansiToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step d = decodeUtf8Step(utf8.substr(i));
    if (!d.valid) return std::nullopt;
    const int byte = unicodeToAnsi(d.codePoint);
    if (byte < 0) return std::nullopt;
    out.push_back(static_cast<char>(byte));
    i += d.length;
  }
  return out;
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step d = decodeUtf8Step(utf8.substr(i));
    out.push_back(d.codePoint);
    i += d.length;
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) appendUtf8(out, cp);
  return out;
}
