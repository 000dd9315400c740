// The hidden temporary files our writers make before a file takes its name,
// and the sweep that removes the ones a stopped writer left behind.
#pragma once

#include <string>

// A bare name for a new temporary file, ".linkdex-PID-N.tmp": this
// process's id and a count, so no two calls of one process give the same.
std::string temporaryName();

// Removes the temporary files of writers of ours that were stopped part-way
// from folder: regular files of this user whose process no longer runs.
// Best effort: what cannot be removed stays.
void removeStaleTemporaries(const std::string& folder);
