// The names of files as the user sees them.
#include "core/shown_names.h"

#include "core/ansi.h"
#include "core/match.h"

std::string upperShown(std::string_view utf8) {
  // The byte rule on code points below 256, worked on the bytes so that
  // whatever is not valid UTF-8 passes unchanged: a-z are single bytes, and
  // U+0080..U+00FF are C2 or C3 followed by one continuation byte.
  std::string out(utf8);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b < 0x80) {
      out[i] = static_cast<char>(upperByte(b));
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < out.size()) {
      const auto next = static_cast<unsigned char>(out[i + 1]);
      if ((next & 0xC0) != 0x80) continue;
      const auto codePoint = static_cast<unsigned char>(((b & 0x03) << 6) | (next & 0x3F));
      out[i + 1] = static_cast<char>(0x80 | (upperByte(codePoint) & 0x3F));
      ++i;
    }
  }
  return out;
}

std::string shownFileName(std::string_view path) { return upperShown(bareFileName(path)); }

std::string readableName(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Step step = decodeUtf8Step(bytes.substr(at));
    if (!step.valid) return ansiToUtf8(bytes);
    at += step.length;
  }
  return std::string(bytes);
}
