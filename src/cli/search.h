// The search text of find and query, and the entries list and find show.
#pragma once

#include <string>
#include <vector>

#include "core/index_store.h"

namespace cli {

// The typed search text as the folded key entries are matched with. Empty
// text is bad usage (EXIT_ERROR); a character no entry can hold matches
// nothing (EXIT_NOTHING). Throws Failure.
std::string searchKey(const std::string& text);

// The words of a search text (split at spaces and tabs), each folded as
// searchKey folds it. Throws Failure as searchKey does.
std::vector<std::string> searchWords(const std::string& text);

// Whether each folded word occurs in the entry's field ("name", "address",
// "what"), or for "" in at least one of the three, word by word.
bool wordsFound(const IndexEntry& entry, const std::vector<std::string>& words,
                const std::string& field);

// The numbered lines (or JSON) of path's entries: all of them when text is
// null, else those whose field ("name", "address", "what") holds text, or
// with words those that hold each word of it (in field, or for "" in any of
// the three). EXIT_NOTHING when a search matches nothing.
int showEntries(const std::string& path, const std::string* text, const std::string& field,
                bool json, bool words = false);

}  // namespace cli
