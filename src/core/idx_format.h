// The IDX file's reading rules: lines end at LF, a CR before the LF is
// dropped, an unterminated last line is not read, at most maxLines lines are
// read. Reading keeps at most ENTRY_LENGTH + 1 bytes of a line that rejects
// the file, never the line whole, and goes on past it only to count lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

// What one read of an IDX file found.
struct IdxRead {
  // The lines the rules read. Past a line that rejects the file, counting
  // stops as soon as more lines could no longer change i * 100 / count for
  // any line i before it (at 100 × firstBad lines at most), so a huge file
  // with a bad line near its start is not read through.
  std::int32_t count = 0;
  // The first line that is not exactly ENTRY_LENGTH long, or -1.
  std::int32_t firstBad = -1;
  std::int64_t fileSize = 0;
  // When no line rejects the file: the offset just past the LF of the last
  // line read, where what the read leaves unread begins.
  std::int64_t linesEnd = 0;
};

// Reads path into slots from slot 0, reusing each slot's capacity: lines 0 to
// count - 1, or 0 to firstBad when a line rejects the file, the bad one cut
// to ENTRY_LENGTH + 1 bytes. Slots are added when there are too few; those
// past the lines read hold nothing to be read. Errors: CannotOpen,
// CannotRead.
Result<IdxRead> readIdxInto(const std::string& path, std::int32_t maxLines,
                            std::vector<std::string>& slots);
// The same, reading in blocks of blockSize bytes (at least 1) instead of the
// reader's own kept buffer, so tests can put block edges anywhere in a line.
Result<IdxRead> readIdxIntoInBlocks(const std::string& path, std::int32_t maxLines,
                                    std::vector<std::string>& slots, std::size_t blockSize);

struct IdxLines {
  std::vector<std::string> lines;  // the lines readIdxInto puts in slots
  std::int32_t lineCount = 0;      // IdxRead::count
  std::int64_t fileSize = 0;
};

Result<IdxLines> readIdxLines(const std::string& path, std::int32_t maxLines);
Result<IdxLines> readIdxLinesInBlocks(const std::string& path, std::int32_t maxLines,
                                      std::size_t blockSize);
