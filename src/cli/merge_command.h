// The merge command: copies of an index joined into one file.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct MergeOptions {
  std::vector<std::string>
      files;  // OURS THEIRS...; --git: BASE OURS THEIRS [PATH]; --conflicts: FILE
  std::string base, output, kind;
  bool git = false, conflicts = false, json = false, backup = false;
};

int mergeCommand(const MergeOptions& options);

}  // namespace cli
