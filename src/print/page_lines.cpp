// The printed lines, built over spaces character by character so that a
// part overwrites what stands in its columns and the line is cut at its end.
#include "print/page_lines.h"

#include <cstdio>

#include "core/ansi.h"
#include "core/entry_rules.h"
#include "print/print_job.h"

namespace {

constexpr int PAGE_COLUMN = 42;
// The time takes columns 60 to 67 and four spaces follow, so the date starts at column 72 and has
// 15 columns before the line's end.
constexpr int TIME_COLUMN = 60;
constexpr std::size_t INDEX_NAME_WIDTH = 30;
constexpr std::size_t INDEX_ADDRESS_WIDTH = 50;
constexpr std::size_t WHAT_HALF = 60;

// Writes text over line from column (counted from 1) on, cut at its end.
void overwrite(std::u32string& line, int column, std::u32string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Column 1 is index 0, so column must be at least 1; a 0 would wrap round to a huge index.
    const std::size_t at = static_cast<std::size_t>(column - 1) + i;
    if (at >= line.size()) break;
    line[at] = text[i];
  }
}

// Decoded to whole code points, so that a column is one character even where UTF-8 needs several
// bytes.
std::u32string chars(std::string_view utf8) { return decodeUtf8(utf8); }
std::u32string entryChars(std::string_view ansi) { return chars(ansiToUtf8(ansi)); }

std::string twoDigits(int n) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

// The entry's bytes from start for width characters (fewer when it is short).
std::string_view slice(const IndexEntry& entry, std::size_t start, std::size_t width) {
  // Needed because substr throws when start lies beyond the end; a short entry just leaves its
  // columns blank.
  if (start >= entry.size()) return {};
  return std::string_view(entry).substr(start, width);
}

std::string trimmed(std::string_view ansi) { return ansiToUtf8(trimSpaces(ansi)); }

}  // namespace

std::string pageHeader(std::string_view fileName, std::int32_t count,
                       std::optional<std::int32_t> pageNumber, const platform::LocalTime& now,
                       std::string_view dateText) {
  std::u32string line(LINE_COLUMNS, U' ');
  overwrite(line, 1, chars(std::string(fileName) + " (" + std::to_string(count) + " files)"));
  // Written after the file name, so a long name loses the characters in these columns and the page
  // number stays readable. The time is laid over both in the same way.
  if (pageNumber) overwrite(line, PAGE_COLUMN, chars("-" + std::to_string(*pageNumber) + "-"));
  const std::string time =
      twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
  overwrite(line, TIME_COLUMN, chars(time + "    " + std::string(dateText)));
  return encodeUtf8(line);
}

std::string indexEntryLine(std::int32_t number, const IndexEntry& entry) {
  std::u32string line(LINE_COLUMNS, U' ');
  char digits[16];
  std::snprintf(digits, sizeof digits, "%4d", static_cast<int>(number));
  // Held to four characters so that column 5 stays blank: 7 is printed as three spaces and "7".
  overwrite(line, 1, chars(digits).substr(0, 4));
  overwrite(line, 6, entryChars(slice(entry, 0, INDEX_NAME_WIDTH)));
  // The name fills columns 6 to 35 and 36 stays blank; the 50 characters of the address then end
  // exactly at column 86.
  overwrite(line, 37, entryChars(slice(entry, NAME_WIDTH, INDEX_ADDRESS_WIDTH)));
  return encodeUtf8(line);
}

std::vector<std::string> itemBlock(std::int32_t number, const IndexEntry& entry) {
  const std::string_view what = entryWhat(entry);
  std::vector<std::string> lines{
      "File #" + std::to_string(number),
      "   Name: " + trimmed(entryName(entry)),
      "Address: " + trimmed(entryAddress(entry)),
      "   What? " + trimmed(what.substr(0, std::min(what.size(), WHAT_HALF))),
  };
  // A text of 75 characters gives 60 on the first line and 15 here; anything past 120 is not
  // printed. A second half of spaces alone trims to nothing and adds no line.
  const std::string secondHalf =
      what.size() > WHAT_HALF ? trimmed(what.substr(WHAT_HALF, WHAT_HALF)) : std::string();
  // Nine spaces are the width of "   What? ", so both halves start in the same column.
  if (!secondHalf.empty()) lines.push_back(std::string(9, ' ') + secondHalf);
  lines.push_back(ruleLine());
  return lines;
}

std::string ruleLine() { return std::string(LINE_COLUMNS, '-'); }
