// The Bookmarks JSON of Chromium and Chrome's profiles. Folders become the
// What? text as for bookmark HTML.
#pragma once

#include <string>
#include <string_view>

#include "formats/parsed.h"

namespace formats {

// Throws FormatError when the text is not such a JSON document.
Parsed parseChromiumBookmarks(std::string_view json);

// Chromium's Default profile folder, else Chrome's. Throws FormatError when
// there is none.
std::string defaultChromiumProfile();

}  // namespace formats
