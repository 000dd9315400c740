// Replacing a file so that it is never half written: the new bytes go to a
// temporary file in the same folder, are flushed to disk, and only then take
// the target's name.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// Puts bytes in target. A target that is a symbolic link keeps its link:
// the file it leads to is replaced in that file's own folder, and a backup
// goes beside that file under the backup's bare name; a link that leads to
// no file is refused. A target the writer may not open for writing (its
// mode, an immutable flag) is refused and left alone. The new file keeps the
// permission bits of the file it replaces; where there was none, it is made
// with newFileMode less the process's umask.
//
// With a backup name and an existing target, a second name of the old file
// replaces any older backup in one step, then the new file takes the
// target's name, so the target always holds a whole old or new file; when
// that last step fails, the older backup is put back. Where the folder
// cannot take a new file but the target itself may be written, the new
// bytes are written in place, the old ones kept in memory and put back
// should that fail; a backup is then impossible and refused.
//
// Before writing, the hidden temporary files earlier writers of ours left
// in that folder (processes that no longer run) are removed.
//
// Errors: CannotOpen when the target or a temporary file cannot be opened
// or made, CannotWrite when writing or flushing fails, CannotRename when a
// rename or the backup fails, CannotDelete when an older backup cannot be
// replaced. On any failure the target and the older backup are as they
// were, and no temporary file is left.
Status replaceFile(const std::string& target, std::string_view bytes,
                   const std::string& backup = std::string(), unsigned newFileMode = 0666);

// The file a write to path replaces: path itself, or the file its symbolic
// links lead to. CannotOpen for a link that leads to no file.
Result<std::string> writtenPath(const std::string& path);
