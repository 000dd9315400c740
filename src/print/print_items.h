// Print, Item: chosen entries of the current index in full, on one page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The page being collected. Line 0 is never written and prints empty.
struct ItemPage {
  std::array<std::string, 69> lines;
  std::int16_t lineCount = 0;  // index of the last line written
  bool started = false;        // the header is in the page
};
// The page of the last Print, Item; it keeps its lines after the command.
const ItemPage& itemPage();

void printItems();
// Adds item n's block (1-based, of the borrowed index), starting the page
// with its header first when it has not been started.
void addItemToPage(std::int32_t n);
void printItemPage();
