// Print, Index: the current index as a numbered list, 68 entries a page.
#pragma once

constexpr int ENTRIES_PER_PAGE = 68;

void printIndex();
