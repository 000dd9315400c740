// The temporary file the index listing and Find write their lines to for the
// list viewer, and the check that it fits on the start volume.
#pragma once

#include <string>

// "Linkdex.tmp" in the start folder.
std::string temporaryListName();
// True when bytesNeeded fit on the start volume; otherwise the refusal cue
// and the message, and false.
bool roomForTemporaryList(double bytesNeeded);
