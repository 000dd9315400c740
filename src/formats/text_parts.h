// Small text pieces the plain-text readers share.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// The text without spaces and tabs at both ends.
std::string trimBlanks(std::string_view text);

// Tags as one list, "tools, build", from any of the lists exports write
// ("tools,build", "tools|build"); empty ones left out.
std::string tagList(std::string_view tags);

// What? of a bookmark: its folder path, then its tags in brackets, then its
// description after a colon ("Dev / C++ [tools, build]: notes"), each when
// there is one.
std::string bookmarkWhat(std::string_view folders, std::string_view tags,
                         std::string_view description);

}  // namespace formats
