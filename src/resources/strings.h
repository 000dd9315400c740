// The program's string table: the help text of each menu item (by menu id)
// and the toolbar buttons' bubble texts (799 to 818).
#pragma once

#include "platform/types.h"

// Copies the string with this id into buffer: at most bufferSize - 1 bytes
// and a terminating NUL. Returns the number of bytes copied without the NUL;
// 0, with an empty buffer, for an id that has no string. A bufferSize of 0
// or less writes nothing.
int LoadString(UINT id, char* buffer, int bufferSize);
