// Print, Index: every entry of the current index on numbered lines under a
// header that repeats on each page with the time that page was started.
#include "print/print_index.h"

#include <string>

#include "core/index_store.h"
#include "core/shown_names.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "print/page_lines.h"
#include "print/print_job.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

constexpr int HEADER_LINE = 1;

void printHeader(PrintPage& page) {
  page.line = HEADER_LINE;
  drawPrintLine(page, HEADER_LINE,
                pageHeader(shownFileName(store.currentFileName), store.workCount, page.pageNumber,
                           platform::localNow(), app.dateText),
                LINE_COLUMNS);
  page.line = HEADER_LINE + 1;
}

}  // namespace

void printIndex() {
  app.commandName += " Index";
  SetCursor(CursorShape::Hourglass);
  {
    const BorrowedEntries borrowed(store.currentKind);
    store.currentFileName = fileNameOf(store.currentKind);
    HDC printer = openDefaultPrinter();
    if (!printer) {
      reportPrinterProbs();
    } else {
      drawMessageText("Printing ... " + shownFileName(store.currentFileName), CLR_BLUE);
      PrintPage page = startPrintJob(printer, app.commandName);
      printHeader(page);
      for (std::int32_t i = 0; i < store.workCount; ++i) {
        if (i > 0 && i % ENTRIES_PER_PAGE == 0) {
          nextPrintPage(page);
          ++page.pageNumber;
          printHeader(page);
        }
        ++page.line;
        const std::string line =
            indexEntryLine(i + 1, store.workEntries[static_cast<std::size_t>(i)]);
        drawPrintLine(page, page.line, line, LINE_COLUMNS);
      }
      // A job the printer refused is not reported as printed.
      if (!finishPrintJob(page)) reportPrinterProbs();
    }
  }
  selectFont(GetDC(app.mainWindow), nullptr);
}
