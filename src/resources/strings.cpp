/*
 * Keeps the program's short texts in one constant table and copies them out by id. LoadString is
 * the way in: it has findString do a binary search and then cuts the text to the caller's buffer.
 * The search depends on ascending ids, which is checked while compiling, so a row in the wrong
 * place stops the build.
 */
#include "resources/strings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

struct StringResource {
  UINT id;
  std::string_view text;
};

// Menu help texts have the ids of their menu items; the button texts have
// the button's command id minus 100, with 799 for the first button in
// e-mail mode.
constexpr StringResource STRING_TABLE[] = {
    {1, "Read index file into memory"},
    {2, "Write index file to disk"},
    {5, "Size of index file in memory"},
    {6, "Clear memory"},
    {7, "Bubble toggle"},
    {8, "Exit/Quit/Alt+F4"},
    {10, "URL Address toggle"},
    {11, "Email Address toggle"},
    {12, "Input new URL Site or Email Address"},
    {13, "Send URL or Email address to Clipboard"},
    {14, "Receive URL or Email address from Clipboard"},
    {20, "Free Space on a drive or disk"},
    {21, "Copy file(s)"},
    {22, "Kill File(s)"},
    {23, "Rename a file"},
    {24, "Create a new folder"},
    {25, "Directory [change program focus]"},
    {30, "Help on Contents"},
    {31, "Help on Help"},
    {32, "About - the Credit Box"},
    {33, "DOS Command Line"},
    {34, "Load any file (ASCII)"},
    {200, "View an index file"},
    {201, "View an individual item"},
    {210, "Sort on Name"},
    {211, "Sort on Address"},
    {220, "Modify - search on Name"},
    {221, "Modify - search on Address"},
    {230, "Print an index file"},
    {231, "Print an individual item"},
    {240, "Search on Name"},
    {241, "Search on Address"},
    {242, "Search on What?"},
    {799, "Email"},
    {800, "URL"},
    {801, "Read"},
    {802, "Write"},
    {803, "View"},
    {804, "Print"},
    {805, "Size"},
    {806, "Clear"},
    {807, "Input"},
    {808, "Modify"},
    {809, "Find"},
    {810, "Sort"},
    {811, "Utils"},
    {812, "About"},
    {813, "DOS"},
    {814, "to Clipboard"},
    {815, "from Clipboard"},
    {816, "Help"},
    {817, "ASCII"},
    {818, "Exit"},
};

// Only a falling id fails this check; two rows with equal ids pass it, and the search then returns
// the first of them.
static_assert(std::is_sorted(std::begin(STRING_TABLE), std::end(STRING_TABLE),
                             [](const StringResource& a, const StringResource& b) {
                               return a.id < b.id;
                             }),
              "the string table is searched by id and must stay sorted");

std::string_view findString(UINT id) {
  const auto* end = std::end(STRING_TABLE);
  const auto* row =
      std::lower_bound(std::begin(STRING_TABLE), end, id,
                       [](const StringResource& r, UINT wanted) { return r.id < wanted; });
  // lower_bound gives the first row whose id is not below the wanted one, which may be a different
  // id: asking for 9 lands on row 10 and yields an empty view. Past the last id it gives end,
  // which must be ruled out before the row is read.
  return row != end && row->id == id ? row->text : std::string_view();
}

}  // namespace

int LoadString(UINT id, char* buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  const std::string_view text = findString(id);
  // One byte is kept for the NUL: "Read" into a buffer of 3 copies min(4, 2) = 2 bytes, leaves
  // "Re" and returns 2.
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (count > 0) std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}
