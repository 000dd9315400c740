// The search text of find and query, and the entries list and find show.
#pragma once

#include <string>

namespace cli {

// The typed search text as the folded key entries are matched with. Empty
// text is bad usage (EXIT_ERROR); a character no entry can hold matches
// nothing (EXIT_NOTHING). Throws Failure.
std::string searchKey(const std::string& text);

// The numbered lines (or JSON) of path's entries: all of them when text is
// null, else those whose field ("name", "address", "what") holds text.
// EXIT_NOTHING when a search matches nothing.
int showEntries(const std::string& path, const std::string* text, const std::string& field,
                bool json);

}  // namespace cli
