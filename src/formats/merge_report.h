// What a merge tells its user: one summary line, then a line for each entry
// it could not decide and each deletion it did not take. UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "formats/merge.h"

namespace formats {

struct MergeLabels {
  std::string out;                  // the file merged into
  std::string ours;                 // how the first copy is named
  std::vector<std::string> theirs;  // and each of the others
  std::string conflictsFile;        // where theirs' undecided versions went; empty: nowhere
};

// An entry as the report names it: its name (without the deleted mark) and
// its address in angle brackets, trailing spaces trimmed.
std::string shownEntry(const IndexEntry& entry);

// The reason of a conflict in words, with the copies' labels.
std::string conflictWords(ConflictReason reason, const std::string& ours,
                          const std::string& theirs);
// A short name of the reason for scripts: "changed-both", ...
const char* conflictCode(ConflictReason reason);

std::vector<std::string> mergeReportLines(const MergeResult& result, const MergeLabels& labels);

}  // namespace formats
