// The folders a browser's profile is looked for in, shared by the browsers.
#pragma once

#include <string>

namespace formats {

// Folders of profiles nested deeper than this are bad input, not bookmarks.
constexpr std::size_t MAX_FOLDER_DEPTH = 200;

// $HOME; throws FormatError when it is not set.
std::string homeFolder();

}  // namespace formats
