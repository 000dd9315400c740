// Sort: puts the current index in order by Name or Address, either way,
// and drops the entries marked deleted.
#pragma once

// The field Sort orders by, numbered as its choice list is.
enum class SortKey { Name = 1, Address = 2 };

// Asks for the order and sorts; the index holds at least 2 entries.
void sortCommand(SortKey key);
