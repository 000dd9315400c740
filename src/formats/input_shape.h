// What an outside file looks like, told from its content: the format it is
// read as, or what it is when it is none of them; and its text in UTF-8
// whatever encoding it came in (UTF-16 with or without a byte-order mark).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/parsed.h"

namespace formats {

enum class Shape {
  BookmarkHtml,    // a bookmark file's doctype, or HTML with links
  Vcard,           // BEGIN:VCARD
  Csv,             // a header line with a separator
  ChromiumJson,    // a browser's Bookmarks JSON ("roots")
  FirefoxJson,     // a bookmark backup (JSON of place containers)
  FirefoxJsonLz4,  // the same, compressed as the profile keeps it
  OtherJson,
  OtherHtml,
  Binary,  // with what it looks like in shapeName
  Text,
  Empty,
};

// The bytes as UTF-8 text: a UTF-8 byte-order mark dropped, UTF-16 (a mark,
// or NULs at every other byte of the first line) decoded.
std::string decodedText(std::string_view bytes);

// The shape of the bytes (compressed or binary ones) or of their text.
Shape shapeOf(std::string_view bytes);

// "a PNG image", "a vCard file", ... for the messages.
std::string shapeName(Shape shape, std::string_view bytes);

// The format name --format uses for a shape ("html", "csv", "vcard",
// "json"), or empty for one that is no format.
std::string formatOf(Shape shape);

// The JSON text inside a compressed bookmark backup ("mozLz40\0", the size
// and one LZ4 block); throws FormatError when it is broken or unpacks to more
// than limit bytes.
std::string unpackedBackup(std::string_view bytes, std::size_t limit);

// The bytes read by the reader of their shape (a compressed backup unpacked
// to at most limit bytes first); a shape that is no format is read as CSV,
// whose reader refuses it. Throws FormatError.
Parsed parseShaped(Shape shape, std::string_view bytes, std::size_t limit);

// The items written in the format a shape of that name is read as (bookmark
// HTML for "html" and "json", a vCard file for "vcard", CSV for "csv"), so
// that the reader gives them back.
std::string itemsText(const std::string& format, const std::vector<Imported>& items);

}  // namespace formats
