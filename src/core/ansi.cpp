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

constexpr bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

struct Decoded {
  char32_t codePoint;  // REPLACEMENT when !valid
  std::size_t length;  // bytes taken; at least 1
  bool valid;
};

// One step of strict UTF-8 decoding: no overlong forms, no surrogates,
// nothing above U+10FFFF. A bad sequence takes its longest valid-looking
// prefix, so one replacement stands for one broken character.
Decoded decodeOne(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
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
    if (i + taken >= s.size()) return {REPLACEMENT, taken, false};
    const auto b = static_cast<unsigned char>(s[i + taken]);
    const bool ok = (k == 0) ? (b >= lo && b <= hi) : isContinuation(b);
    if (!ok) return {REPLACEMENT, taken, false};
    cp = (cp << 6) | (b & 0x3F);
    ++taken;
  }
  return {cp, taken, true};
}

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
    const Decoded d = decodeOne(utf8, i);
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
    const Decoded d = decodeOne(utf8, i);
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
