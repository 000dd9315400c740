// Load ASCII's count of a text file's lines by the IDX reading rules (lines
// end at LF, a CR before the LF is dropped, an unterminated last line is not
// read), where a line longer than TEXT_LINE_LENGTH characters counts as
// several lines of at most that many each. No line is held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/result.h"

constexpr int TEXT_LINE_LENGTH = 261;

struct TextLineCount {
  std::int32_t count = 0;       // counted lines, at most maxLines
  std::int32_t firstLong = -1;  // the first counted line longer than ENTRY_LENGTH, or -1
  std::int64_t fileSize = 0;
};

// Errors: CannotOpen, CannotRead.
Result<TextLineCount> countTextLines(const std::string& path, std::int32_t maxLines);
Result<TextLineCount> countTextLinesInBlocks(const std::string& path, std::int32_t maxLines,
                                             std::size_t blockSize);
