// The copies file-sync tools leave beside a file both machines changed, and
// the file a merge leaves the undecided entries in. Pure C++ over core.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace formats {

// Whether name is a conflict copy of the file named of (both bare names):
// "web.sync-conflict-20261225-101500-ABCDEFG.idx" or
// "web (conflicted copy 2026-12-25).idx" (with a person's name or a time
// inside the brackets too) for "web.idx".
bool isConflictCopyName(std::string_view name, std::string_view of);

// The conflict copies of path in its folder, plain files only, by name.
// CannotOpen when the folder cannot be read.
Result<std::vector<std::string>> findConflictCopies(const std::string& path);

// Where a merge into out keeps what it could not decide, beside out and in
// its format: "web.idx" gives "web-conflicts.idx". The name keeps its own
// backup name apart from out's ("web-conflicts.bak").
std::string conflictsFileName(const std::string& out);

}  // namespace formats
