// The print job that index and item printing share: the default printer, the
// page grid of 96 columns by 72 lines, the print font and one line of text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

constexpr int GRID_COLUMNS = 96;
constexpr int GRID_LINES = 72;
constexpr int PRINTED_COLUMNS = 80;  // the columns centred on the page
constexpr int LINE_COLUMNS = 86;     // the width of every printed line

// The state of one print job.
struct PrintPage {
  HDC printer = nullptr;
  std::int32_t pageWidth = 0, pageHeight = 0;  // device pixels
  std::int16_t columnWidth = 0, lineHeight = 0;
  std::int16_t leftMargin = 0, topMargin = 0;
  HFONT printFont = nullptr;
  std::int16_t line = 0;  // counted from 0 at the top of the grid
  std::int32_t pageNumber = 1;
  bool sound = true;  // false once the printer refused a step of the job
};

// The printer the "device" profile value names; nullptr when the value has
// fewer than two commas or names no printer there is.
HDC openDefaultPrinter();
// Starts the document on printer, reads the page and sets up the grid and
// the print font.
PrintPage startPrintJob(HDC printer, std::string_view documentName);
// Draws utf8, left-aligned, vertically centred and clipped, in grid line
// `line` from the left margin over width columns.
void drawPrintLine(const PrintPage& page, int line, std::string_view utf8, int width);
// The next page: the current one is ejected and the print font selected
// again, as the printer forgets it with the page.
void nextPrintPage(PrintPage& page);
// Ejects the last page, ends the document, releases printer and font,
// restores the arrow cursor and empties the message line. False when the
// printer refused any step of the job, so nothing (or not all) was printed.
bool finishPrintJob(PrintPage& page);
// Cue 2 and "Printer Probs!!!": there is no printer, or the job failed.
void reportPrinterProbs();
