// Sort: puts the current index in order by Name or Address, either way,
// and drops the entries marked deleted.
#pragma once

// key 1 sorts by Name, 2 by Address; the index holds at least 2 entries.
void sortCommand(int key);
