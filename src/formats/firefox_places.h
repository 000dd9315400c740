// Bookmarks straight from Firefox's places.sqlite, read through SQLite opened
// read-only and immutable so that a running browser's lock neither blocks the
// read nor is disturbed. Folders become the What? text as for bookmark HTML.
#pragma once

#include <string>

#include "formats/parsed.h"

namespace formats {

// Throws FormatError when the database cannot be opened or read.
Parsed readFirefoxPlaces(const std::string& placesPath);

// The default profile folder from profiles.ini: the install's default, else
// the profile marked Default=1, else the first. Throws FormatError when there
// is none.
std::string defaultFirefoxProfile();

// A path as an SQLite URI that opens it read-only and immutable.
std::string immutableUri(const std::string& path);

}  // namespace formats
