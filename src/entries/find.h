// Find: lists every entry whose chosen field holds a search text.
#pragma once

#include "core/match.h"

// Runs inside runGuarded; the index is unchanged afterwards.
void findEntries(SearchField field);
