// Reading an IDX file into the index whose file name it carries, with the
// meter, cues and the result in the message line; and the guarded frame
// every file operation runs in.
#pragma once

#include <string>

// Reads store.currentFileName; runs inside runGuarded.
void readIndexFile();

// Runs op; a FileError (or exhausted memory) inside it stops it and
// reportFileError shows the box.
void runGuarded(void (*op)());
void reportFileError(int number, const std::string& description);
