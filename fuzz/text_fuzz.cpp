// Feeds arbitrary bytes to the text conversions and the typed-number rule,
// and checks them against short reference rules written out here.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/ansi.h"
#include "core/number_rule.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "text fault: %s\n", what);
    std::abort();
  }
}

// Well-formed UTF-8 after the Unicode standard's table of byte sequences:
// the allowed range of the first two bytes, then plain continuation bytes.
struct SequenceRule {
  unsigned char firstLo, firstHi, secondLo, secondHi;
  std::size_t length;
};
constexpr SequenceRule SEQUENCE_RULES[] = {
    {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

bool isWellFormedUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const SequenceRule* rule = nullptr;
    for (const SequenceRule& r : SEQUENCE_RULES) {
      if (b0 >= r.firstLo && b0 <= r.firstHi) rule = &r;
    }
    if (rule == nullptr || i + rule->length > s.size()) return false;
    for (std::size_t k = 1; k < rule->length; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      const unsigned char lo = k == 1 ? rule->secondLo : 0x80;
      const unsigned char hi = k == 1 ? rule->secondHi : 0xBF;
      if (b < lo || b > hi) return false;
    }
    i += rule->length;
  }
  return true;
}

// A whole number within [minimum, maximum]: blanks and tabs around it, an
// optional sign, then decimal digits only. The value saturates well above any
// 32-bit magnitude, so long digit strings cannot overflow.
bool referenceAccepts(std::int32_t minimum, std::int32_t maximum, std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  constexpr std::int64_t SATURATED = 100'000'000'000;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = std::min(value * 10 + (c - '0'), SATURATED);
  }
  if (negative) value = -value;
  return minimum <= value && value <= maximum;
}

void checkUtf8Decoding(std::string_view bytes) {
  const std::u32string decoded = decodeUtf8(bytes);
  for (char32_t cp : decoded) {
    check(cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF), "decoded a code point UTF-8 cannot hold");
  }
  const std::string encoded = encodeUtf8(decoded);
  check(isWellFormedUtf8(encoded), "encoded text is not well-formed UTF-8");
  check(decodeUtf8(encoded) == decoded, "encoded text decodes to other code points");
  // Ill-formed bytes always give a replacement, so only well-formed text
  // comes back as it was.
  check((encoded == bytes) == isWellFormedUtf8(bytes), "well-formedness judged wrongly");
}

void checkAnsiRoundTrips(std::string_view bytes) {
  // Every byte string is entry bytes: it must come back unchanged.
  const std::string asUtf8 = ansiToUtf8(bytes);
  check(isWellFormedUtf8(asUtf8), "entry bytes gave ill-formed UTF-8");
  const std::optional<std::string> back = utf8ToAnsi(asUtf8);
  check(back && *back == bytes, "entry bytes changed in a round trip");

  // The same bytes as typed UTF-8: a value exactly when every character has
  // a byte, and that value shows as the same text again.
  const std::optional<std::string> ansi = utf8ToAnsi(bytes);
  bool representable = isWellFormedUtf8(bytes);
  if (representable) {
    for (char32_t cp : decodeUtf8(bytes)) representable = representable && unicodeToAnsi(cp) >= 0;
  }
  check(ansi.has_value() == representable, "typed text taken or refused wrongly");
  if (ansi) check(ansiToUtf8(*ansi) == bytes, "typed text changed in a round trip");
}

void checkNumberRule(std::int32_t minimum, std::int32_t maximum, std::string_view text) {
  check(isWholeNumberIn(minimum, maximum, text) == referenceAccepts(minimum, maximum, text),
        "number rule differs from the reference");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkUtf8Decoding(bytes);
  checkAnsiRoundTrips(bytes);

  // The whole input against the usual ranges; then, when there is room, the
  // rest of the input against a range taken from its first eight bytes.
  checkNumberRule(1, 12, bytes);
  checkNumberRule(INT32_MIN, INT32_MAX, bytes);
  if (size >= 8) {
    std::int32_t minimum, maximum;
    std::memcpy(&minimum, data, sizeof minimum);
    std::memcpy(&maximum, data + 4, sizeof maximum);
    checkNumberRule(minimum, maximum, bytes.substr(8));
  }
  return 0;
}
