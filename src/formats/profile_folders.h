// Where a browser's profile is found on this machine, for each browser read.
#pragma once

#include <cstddef>
#include <string>

namespace formats {

// Folders of profiles nested deeper than this are bad input, not bookmarks.
constexpr std::size_t MAX_FOLDER_DEPTH = 200;

// $HOME; throws FormatError when it is not set.
std::string homeFolder();

// The default profile folder from profiles.ini: the install's default, else
// the profile marked Default=1, else the first. Throws FormatError when there
// is none.
std::string defaultFirefoxProfile();

// Chromium's Default profile folder, else Chrome's. Throws FormatError when
// there is none.
std::string defaultChromiumProfile();

}  // namespace formats
