// What a read of an IDX file leaves unread or rejects, told precisely: the
// reader's verdict (core/idx_format.h) with the line and the reason, for the
// command line's verify and for the commands that rewrite a file, which must
// not drop a line the reader passed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

enum class IdxProblem {
  None,
  BadLength,     // a line read is not ENTRY_LENGTH characters: the file is rejected
  Unterminated,  // the last line has no LF: it is not read
  TooManyLines,  // lines past maxLines are not read
};

struct IdxCheck {
  std::int32_t entries = 0;  // records the reader took (0 when rejected)
  IdxProblem problem = IdxProblem::None;
  std::int64_t line = 0;    // the line the problem starts at, counted from 1
  std::int64_t length = 0;  // BadLength and Unterminated: its characters, CR before LF not counted
  std::int64_t fileSize = 0;
};

struct IdxFile {
  std::vector<std::string> entries;  // entries 0..check.entries-1, 240 bytes each
  IdxCheck check;
};

// Reads path with readIdxInto and maxLines, then looks at the bytes the
// verdict leaves open. Errors: CannotOpen, CannotRead.
Result<IdxFile> readIdxChecked(const std::string& path, std::int32_t maxLines);
