// The Bookmarks JSON of Chromium and Chrome's profiles. Folders become the
// What? text as for bookmark HTML.
#pragma once

#include <string>
#include <string_view>

#include "formats/parsed.h"
#include "formats/profile_folders.h"  // the profile each reader is given by default

namespace formats {

// Throws FormatError when the text is not such a JSON document.
Parsed parseChromiumBookmarks(std::string_view json);

}  // namespace formats
