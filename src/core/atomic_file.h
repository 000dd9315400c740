// Replacing a file so that it is never half written: the new bytes go to a
// temporary file in the same folder, are flushed to disk, and only then take
// the target's name.
#pragma once

#include <string>
#include <string_view>

// Puts bytes in target. The new file keeps the permission bits of the file
// it replaces. With a backup name and an existing target, the old file takes
// the backup name (replacing an older backup) right before the new one takes
// its place; should that last step fail, the old file gets its name back.
// Throws FileError: ERROR_CANNOT_OPEN when the temporary file cannot be made,
// ERROR_CANNOT_WRITE when writing or flushing fails, ERROR_CANNOT_RENAME when
// a rename fails, ERROR_CANNOT_DELETE when an older backup cannot be
// replaced. On any failure the target is as it was, and no temporary file
// is left.
void replaceFile(const std::string& target, std::string_view bytes,
                 const std::string& backup = std::string());
