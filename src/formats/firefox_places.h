// Bookmarks straight from Firefox's places.sqlite, read from a private copy
// of the database and its write-ahead log, so that a running browser's
// newest bookmarks are read and its lock neither blocks the read nor is
// disturbed. Folders and tags become the What? text as for bookmark HTML.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/parsed.h"
#include "formats/profile_folders.h"  // the profile each reader is given by default

namespace formats {

// A database larger than this with its log is refused before it is copied.
constexpr std::uint64_t MAX_PLACES_BYTES = 512ULL << 20;
// The titles and addresses of its bookmarks are read up to this much.
constexpr std::size_t MAX_PLACES_TEXT = 64u << 20;

// Throws FormatError when the database cannot be opened or read.
Parsed readFirefoxPlaces(const std::string& placesPath);

// The name a top folder of the browser's shows, by its guid: the menu's
// links stand at the top (empty), as in the browser's own bookmark HTML.
std::string firefoxRootTitle(std::string_view guid, std::string_view title);

}  // namespace formats
