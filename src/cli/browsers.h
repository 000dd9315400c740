// Bookmarks straight from a browser's profile: Firefox's places.sqlite, read
// through SQLite opened read-only and immutable so that a running browser's
// lock neither blocks the read nor is disturbed, and the Bookmarks JSON of
// Chromium and Chrome. Folders become the What? text as for bookmark HTML.
#pragma once

#include <string>
#include <string_view>

#include "cli/formats.h"

namespace cli {

// Throws Failure when the database cannot be opened or read.
Parsed readFirefoxPlaces(const std::string& placesPath);
// Throws Failure when the text is not such a JSON document.
Parsed parseChromiumBookmarks(std::string_view json);

// The default profile folders: Firefox's from profiles.ini (the install's
// default, else the profile marked Default=1, else the first), Chromium's
// Default folder, else Chrome's. Throw Failure when there is none.
std::string defaultFirefoxProfile();
std::string defaultChromiumProfile();

// A path as an SQLite URI that opens it read-only and immutable.
std::string immutableUri(const std::string& path);

}  // namespace cli
