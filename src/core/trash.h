// The desktop's trash, kept by the rules every file manager shares: the
// home trash for files on its volume, a trash of the user's own at the top
// of any other volume, and an info file beside each file telling where it
// came from and when. Nothing is ever made in a folder that is not ours,
// nor in the folder the file is in.
#pragma once

#include <string>

#include "core/result.h"

// The trash folder (holding files/ and info/) that would take the file or
// link at path, asked before anything happens and making nothing. Refused,
// with the reason in what, where no trash can be used for it; CannotWrite
// where its volume cannot be written at all; CannotOpen where it is not
// there.
Result<std::string> trashFor(const std::string& path);

// Moves the entry at path (a link itself, never what it names) into its
// trash, making the trash when it is missing; a name already there gives a
// free one. Gives back where it went (…/files/NAME). The same refusals as
// trashFor; nothing is moved or removed when it fails.
Result<std::string> moveToTrash(const std::string& path);
