// Modify: walks the current index and presents each entry whose Name or
// Address holds a search text in the entry dialog, to be changed (Yes),
// left (No) or the walk ended (Abort).
#pragma once

#include <cstdint>

#include "core/match.h"

// The Modify command on field (Name or Address; What? works too).
void modifyEntries(SearchField field);
// The loop of the dialog presenting entry itemNumber of the borrowed index;
// stores it on Yes. True when the walk is to end.
bool awaitModifyAnswer(std::int32_t itemNumber);
// Entry itemNumber of the borrowed index from the dialog's fields, trimmed;
// an emptied Name keeps the previous name behind the deletion mark.
void saveModifiedEntry(std::int32_t itemNumber);
