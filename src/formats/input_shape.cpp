/*
 * Recognizes an outside file by its content and hands it to the matching reader. shapeOf judges
 * the start of the bytes and gives a Shape, which the naming functions turn into words and
 * parseShaped uses to choose a parser. Text goes through decodedText in both, so the parser sees
 * the same decoding the shape was judged by. A compressed backup takes its own path: it is known
 * by its leading bytes and unpacked before parsing.
 */
#include "formats/input_shape.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

#include "core/ansi.h"
#include "core/match.h"
#include "formats/bookmark_html.h"
#include "formats/chromium_bookmarks.h"
#include "formats/csv.h"
#include "formats/firefox_json.h"
#include "formats/parsed.h"
#include "formats/vcard.h"

namespace formats {

namespace {

// The length is given because the constant ends in a NUL, where a view made from the bare literal
// would stop.
constexpr std::string_view LZ4_MAGIC("mozLz40\0", 8);

// substr stops at the end of a short text, which then simply compares unequal.
bool startsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// Whether bytes look like UTF-16 without a mark: a NUL at every other byte
// of its first characters, little-endian when the NULs come second.
int utf16Guess(std::string_view bytes) {
  // Text holds few NULs of its own; in UTF-16 most characters of an export
  // (its keywords, addresses, punctuation) have a zero high byte, the rest
  // (letters beyond Latin-1, surrogate halves) seldom a zero low byte.
  const std::size_t n = std::min<std::size_t>(bytes.size() & ~std::size_t{1}, 256);
  // n is even and at most 256, so both byte positions are counted equally often; fewer than four
  // bytes are too little to judge.
  if (n < 4) return 0;
  int evenNul = 0, oddNul = 0;
  for (std::size_t i = 0; i < n; ++i) (i % 2 == 0 ? evenNul : oddNul) += bytes[i] == '\0';
  // For 256 bytes half is 128: one position needs at least 96 NULs and the other may have at most
  // 8. The gap keeps binary data with NULs everywhere from passing as UTF-16.
  const int half = static_cast<int>(n / 2);
  const auto most = [&](int nuls) { return nuls * 4 >= half * 3; };
  const auto few = [&](int nuls) { return nuls * 16 <= half; };
  if (most(oddNul) && few(evenNul)) return 1;   // little-endian
  if (most(evenNul) && few(oddNul)) return -1;  // big-endian
  return 0;
}

// Takes two bytes at a time and drops an odd last byte. Surrogates without a partner become
// U+FFFD, so the UTF-8 made from the result has no surrogate code points.
std::string utf16Text(std::string_view bytes, bool little) {
  std::u32string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]),
               b = static_cast<unsigned char>(bytes[i + 1]);
    char32_t unit = little ? (b << 8 | a) : (a << 8 | b);
    // The size check makes sure a whole second unit is there before it is read.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const auto c = static_cast<unsigned char>(bytes[i + 2]),
                 d = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t low = little ? (d << 8 | c) : (c << 8 | d);
      if (low >= 0xDC00 && low < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of two
        // passes over the low half, and the loop's own step over the high one.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; the unit after it is not consumed and is decoded by
        // itself in the next turn.
        unit = 0xFFFD;
      }
    } else if (unit >= 0xD800 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    text += unit;
  }
  return encodeUtf8(text);
}

// The result is a view into text, which must outlive it; text of nothing but blanks gives an empty
// view.
std::string_view withoutLeadingSpace(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Only text is folded, so word must be given in lower case already.
bool holdsFolded(std::string_view text, std::string_view word) {
  return foldText(text).find(word) != std::string::npos;
}

}  // namespace

// A byte-order mark decides before the guess is tried, and it is removed. Bytes with no mark and
// no UTF-16 pattern are returned unchanged, without a check that they are valid UTF-8.
std::string decodedText(std::string_view bytes) {
  if (startsWith(bytes, "\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  if (startsWith(bytes, "\xFF\xFE")) return utf16Text(bytes.substr(2), true);
  if (startsWith(bytes, "\xFE\xFF")) return utf16Text(bytes.substr(2), false);
  if (const int guess = utf16Guess(bytes); guess != 0) return utf16Text(bytes, guess > 0);
  return std::string(bytes);
}

// The tests run from the most certain to the least, and the first match wins. Everything after the
// LZ4 test looks at no more than the first 8192 bytes, so a sign that comes later is not seen.
Shape shapeOf(std::string_view bytes) {
  if (startsWith(bytes, LZ4_MAGIC)) return Shape::FirefoxJsonLz4;
  const std::string decoded = decodedText(bytes.substr(0, 8192));
  // decoded has a name of its own because text is a view into it.
  const std::string_view text = withoutLeadingSpace(decoded);
  // Empty is given only when the whole input is blank, not just the part decoded here.
  if (text.empty())
    return bytes.empty() || withoutLeadingSpace(bytes).empty() ? Shape::Empty : Shape::Binary;
  // Text has no NUL and few other control bytes.
  std::size_t controls = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // More than one control byte in twenty makes the data binary, and a NUL weighs as much as a
    // hundred. One NUL is enough in a text below 2000 bytes; in 8192 bytes it takes five.
    controls += b == 0 ? 100 : (b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != '\f');
  }
  if (controls * 20 > text.size()) return Shape::Binary;
  const std::string head = foldText(text.substr(0, 1024));
  if (startsWith(head, "<!doctype netscape-bookmark-file")) return Shape::BookmarkHtml;
  // Without the doctype, a list or a link among the decoded bytes is enough to count as bookmarks.
  if (head[0] == '<') {
    if (holdsFolded(text, "<dl") || holdsFolded(text, "<a ")) return Shape::BookmarkHtml;
    return Shape::OtherHtml;
  }
  // The markers are sought in the folded first 1024 bytes only. Whether the JSON is well formed is
  // left to its reader.
  if (head[0] == '{' || head[0] == '[') {
    if (head.find("\"roots\"") != std::string::npos) return Shape::ChromiumJson;
    if (head.find("text/x-moz-place") != std::string::npos ||
        head.find("root________") != std::string::npos ||
        head.find("placesroot") != std::string::npos)
      return Shape::FirefoxJson;
    return Shape::OtherJson;
  }
  // The card may begin after other lines, so each line starting within the first 4096 bytes is
  // tried. A CR LF pair yields an extra empty line, which matches nothing.
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    if (foldText(withoutLeadingSpace(text.substr(at, end - at))).rfind("begin:vcard", 0) == 0)
      return Shape::Vcard;
    at = end + 1;
    if (at > 4096) break;
  }
  if (isCsvHeader(text)) return Shape::Csv;
  return Shape::Text;
}

std::string shapeName(Shape shape, std::string_view bytes) {
  switch (shape) {
    case Shape::BookmarkHtml:
      return "a bookmark file (HTML)";
    case Shape::Vcard:
      return "a vCard file";
    case Shape::Csv:
      return "a CSV file";
    case Shape::ChromiumJson:
      return "a browser's Bookmarks JSON";
    case Shape::FirefoxJson:
      return "a bookmark backup (JSON)";
    case Shape::FirefoxJsonLz4:
      return "a compressed bookmark backup (jsonlz4)";
    case Shape::OtherJson:
      return "JSON that holds no bookmarks";
    case Shape::OtherHtml:
      return "an HTML page without links";
    case Shape::Text:
      return "plain text that is none of the formats read";
    case Shape::Empty:
      return "an empty file";
    case Shape::Binary:
      break;
  }
  struct Magic {
    std::string_view bytes, name;
  };
  // These views end at a literal's first NUL, so an entry must not contain one. The last is split
  // because E is a hex digit and would be taken into the escape before it.
  static constexpr Magic MAGICS[] = {
      {"\x89PNG\r\n\x1a\n", "a PNG image"},
      {"\xFF\xD8\xFF", "a JPEG image"},
      {"GIF8", "a GIF image"},
      {"%PDF", "a PDF document"},
      {"PK\x03\x04", "a ZIP archive"},
      {"SQLite format 3", "an SQLite database"},
      {"\x1f\x8b", "a gzip-compressed file"},
      {"\x7f"
       "ELF",
       "a program"},
  };
  for (const Magic& m : MAGICS) {
    if (startsWith(bytes, m.bytes)) return std::string(m.name);
  }
  return "binary data, not text";
}

std::string formatOf(Shape shape) {
  switch (shape) {
    case Shape::BookmarkHtml:
      return "html";
    case Shape::Vcard:
      return "vcard";
    case Shape::Csv:
      return "csv";
    case Shape::ChromiumJson:
    case Shape::FirefoxJson:
    case Shape::FirefoxJsonLz4:
      return "json";
    default:
      return "";
  }
}

// The header is 12 bytes: 8 of magic and 4 of unpacked size, with the LZ4 block after it.
std::string unpackedBackup(std::string_view bytes, std::size_t limit) {
  if (!startsWith(bytes, LZ4_MAGIC) || bytes.size() < 12) {
    throw FormatError("not a compressed bookmark backup; nothing imported");
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 8;
  // Little-endian: 10 27 00 00 is 0x2710, or 10000 bytes. The top byte is widened before its
  // shift, as in an int a value from 0x80 up would reach the sign bit.
  const std::size_t size = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::size_t>(p[3]) << 24;
  // Checked before the buffer is allocated, since the size is only what the file claims. The
  // message rounds up, so one byte over 64 MB reads as 65 MB.
  if (size > limit) {
    throw FormatError("the compressed backup unpacks to " +
                      std::to_string((size + (1u << 20) - 1) >> 20) + " MB, more than the " +
                      std::to_string(limit >> 20) + " MB an import reads; nothing imported");
  }
  std::string out(size, '\0');
  // LZ4 takes sizes as int, so limit must stay below 2 GB. It writes no more than size bytes and
  // returns how many it wrote, or a negative number; a count below the claimed size is refused
  // too.
  const int got = LZ4_decompress_safe(bytes.data() + 12, out.data(),
                                      static_cast<int>(bytes.size() - 12), static_cast<int>(size));
  if (got < 0 || static_cast<std::size_t>(got) != size) {
    throw FormatError(
        "the compressed backup is broken (its LZ4 data does not unpack); nothing "
        "imported");
  }
  return out;
}

// The compressed shape is handled before decodedText, which is meant for text and could take
// packed bytes for UTF-16.
Parsed parseShaped(Shape shape, std::string_view bytes, std::size_t limit) {
  if (shape == Shape::FirefoxJsonLz4) return parseFirefoxBackup(unpackedBackup(bytes, limit));
  const std::string text = decodedText(bytes);
  switch (shape) {
    case Shape::BookmarkHtml:
      return parseBookmarkHtml(text);
    case Shape::Vcard:
      return parseVcard(text);
    case Shape::ChromiumJson:
      return parseChromiumBookmarks(text);
    case Shape::FirefoxJson:
      return parseFirefoxBackup(text);
    default:
      return parseCsv(text);
  }
}

// Any other name, an empty one included, gives bookmark HTML.
std::string itemsText(const std::string& format, const std::vector<Imported>& items) {
  if (format == "vcard") return vcardOf(items);
  if (format == "csv") return csvOf(items);
  return bookmarkHtmlOf(items);
}

}  // namespace formats
