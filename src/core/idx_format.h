// The IDX file's reading rules: lines end at LF, a CR before the LF is
// dropped, an unterminated last line is not read, at most maxLines lines are
// read. Reading stops at the first line that rejects the file; such a line is
// kept cut short (ENTRY_LENGTH + 1 bytes), never read into memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct IdxLines {
  std::vector<std::string> lines;  // bytes as in the file
  std::int64_t fileSize = 0;
};

// Throws FileError (ERROR_CANNOT_OPEN, ERROR_CANNOT_READ) on failure.
IdxLines readIdxLines(const std::string& path, std::int32_t maxLines);
// The same, reading the file in blocks of blockSize bytes (at least 1) where
// readIdxLines uses 64 KiB, so tests can put block edges anywhere in a line.
IdxLines readIdxLinesInBlocks(const std::string& path, std::int32_t maxLines,
                              std::size_t blockSize);
