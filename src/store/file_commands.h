// The commands that move an index between memory and disk: Write and Read.
#pragma once

#include <chrono>

// Write: saves the current index as an IDX file chosen in the save dialog,
// with an optional backup, and reads it back. Runs inside runGuarded.
void writeCommand();
// Read: replaces the current index with an IDX file chosen in the open
// dialog, offering first to save unsaved changes. Runs inside runGuarded.
void readCommand();
// How long Write waits for another program that holds the index's lock
// before it gives up with the error box; tests shorten it.
std::chrono::milliseconds& indexLockWait();
