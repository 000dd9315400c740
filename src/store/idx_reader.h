// Reading an IDX file into the index whose file name it carries, with the
// meter, cues and the result in the message line.
#pragma once

#include <string>

// Reads store.currentFileName; runs inside runGuarded.
void readIndexFile();
