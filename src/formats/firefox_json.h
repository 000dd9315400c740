// Firefox's bookmark backups: the JSON of bookmarks-*.json and, compressed,
// the .jsonlz4 files of a profile's bookmarkbackups/. Folders and tags become
// the What? text as for bookmark HTML.
#pragma once

#include <string_view>

#include "formats/parsed.h"

namespace formats {

// Throws FormatError when the text is not such a backup.
Parsed parseFirefoxBackup(std::string_view json);

}  // namespace formats
