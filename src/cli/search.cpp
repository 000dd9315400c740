/*
 * Turns typed search text into folded Windows-1252 keys and picks the entries that match them.
 * showEntries loads the index, gathers the numbers of the entries to show, counted from 1, and
 * prints these as lines or JSON. Text that cannot be a key ends the run by a Failure before
 * anything is printed.
 */
#include "cli/search.h"

#include <optional>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/ansi.h"
#include "core/match.h"
#include "formats/json.h"

namespace cli {

namespace {

// Any other name, "" included, means Name. So a search without words and without a field looks at
// names alone, while foundIn tries all three fields for "".
SearchField fieldNamed(const std::string& name) {
  if (name == "address") return SearchField::Address;
  if (name == "what") return SearchField::What;
  return SearchField::Name;
}

bool foundIn(const IndexEntry& entry, const std::string& word, const std::string& field) {
  if (!field.empty()) return entryMatches(entry, fieldNamed(field), word);
  return entryMatches(entry, SearchField::Name, word) ||
         entryMatches(entry, SearchField::Address, word) ||
         entryMatches(entry, SearchField::What, word);
}

}  // namespace

std::vector<std::string> searchWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  // For "foo \tbar" the first word ends at 3 and the next starts at 5. The last word has end npos:
  // substr stops at the end of the text, and the next find from npos ends the loop.
  while ((at = text.find_first_not_of(" \t", at)) != std::string::npos) {
    const std::size_t end = text.find_first_of(" \t", at);
    words.push_back(searchKey(text.substr(at, end - at)));
    at = end;
  }
  // Text of blanks alone arrives here; searchKey is not reached for it.
  if (words.empty()) throw Failure{EXIT_ERROR, "the search text is empty"};
  return words;
}

bool wordsFound(const IndexEntry& entry, const std::vector<std::string>& words,
                const std::string& field) {
  // The words may lie in different fields when field is "". An empty list would match every entry,
  // which searchWords prevents by throwing.
  for (const std::string& word : words) {
    if (!foundIn(entry, word, field)) return false;
  }
  return true;
}

std::string searchKey(const std::string& text) {
  if (text.empty()) throw Failure{EXIT_ERROR, "the search text is empty"};
  // Text that is not valid UTF-8 gives no key either, and ends the same way.
  const std::optional<std::string> key = utf8ToAnsi(text);
  if (!key) {
    throw Failure{EXIT_NOTHING,
                  "No matches found! (the search text holds a character no entry can)"};
  }
  return foldText(*key);
}

int showEntries(const std::string& path, const std::string* text, const std::string& field,
                bool json, bool words) {
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  std::vector<std::int32_t> numbers;
  numbers.reserve(entries.size());
  if (text == nullptr) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      numbers.push_back(static_cast<std::int32_t>(i + 1));
    if (entries.empty()) note(shownName(path) + " is empty!");
  } else if (words) {
    // The keys are made once, before the loop, so bad text is refused even when the index is
    // empty.
    const std::vector<std::string> keys = searchWords(*text);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (wordsFound(entries[i], keys, field)) numbers.push_back(static_cast<std::int32_t>(i + 1));
    }
  } else {
    const std::string key = searchKey(*text);
    const SearchField searched = fieldNamed(field);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entryMatches(entries[i], searched, key))
        numbers.push_back(static_cast<std::int32_t>(i + 1));
    }
  }
  if (json) {
    std::vector<IndexEntry> picked;
    // picked and numbers run in parallel: picked[i] is the entry numbered numbers[i].
    for (const std::int32_t n : numbers) picked.push_back(entries[static_cast<std::size_t>(n - 1)]);
    out(formats::entriesJson(picked, numbers));
  } else {
    out(numberedLines(entries, numbers));
  }
  // The output has already been passed on by now, also for no match. Listing an empty index is no
  // failed search and returns EXIT_DONE.
  if (text != nullptr && numbers.empty()) {
    note("No matches found!");
    return EXIT_NOTHING;
  }
  return EXIT_DONE;
}

}  // namespace cli
