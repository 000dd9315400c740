// Print, Item: walks the index from a starting item, asks for each entry
// whether to print it, and prints the accepted blocks on one page.
#include "print/print_items.h"

#include <string>

#include "core/ansi.h"
#include "core/entry_rules.h"
#include "core/index_store.h"
#include "core/match.h"
#include "core/resets.h"
#include "core/shown_names.h"
#include "dlgpack/dlgpack.h"
#include "entries/prompts.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/system.h"
#include "print/page_lines.h"
#include "print/print_job.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

constexpr int PAGE_LIMIT = 60;  // no question after the page holds more lines

ItemPage page;
const bool resetRegistered = registerReset([] { page = ItemPage{}; });

void addPageLine(const std::string& text) {
  if (page.lineCount + 1 >= static_cast<int>(page.lines.size())) return;
  ++page.lineCount;
  page.lines[static_cast<std::size_t>(page.lineCount)] = text;
}

// The question's name: the Name field in capitals, without the spaces
// around it.
std::string shownName(const IndexEntry& entry) {
  return ansiToUtf8(trimSpaces(upperText(entryName(entry))));
}

}  // namespace

const ItemPage& itemPage() { return page; }

void addItemToPage(std::int32_t n) {
  if (!page.started) {
    page = ItemPage{};
    addPageLine(pageHeader(shownFileName(store.currentFileName), store.workCount, std::nullopt,
                           platform::localNow(), app.dateText));
    addPageLine(ruleLine());
    page.started = true;
  }
  for (const std::string& line : itemBlock(n, store.workEntries[static_cast<std::size_t>(n - 1)])) {
    addPageLine(line);
  }
}

void printItemPage() {
  SetCursor(CursorShape::Hourglass);
  HDC printer = openDefaultPrinter();
  if (!printer) {
    reportPrinterProbs();
    return;
  }
  drawMessageText("Printing ... Items", CLR_BLUE);
  PrintPage job = startPrintJob(printer, app.commandName);
  for (int line = 0; line <= page.lineCount; ++line) {
    drawPrintLine(job, line, page.lines[static_cast<std::size_t>(line)], LINE_COLUMNS);
  }
  // A job the printer refused is not reported as printed.
  if (!finishPrintJob(job)) reportPrinterProbs();
}

void printItems() {
  {
    const BorrowedEntries borrowed(store.currentKind);
    store.currentFileName = fileNameOf(store.currentKind);
    app.commandName += " Item";
    const std::string text = promptItemNumber("Enter Starting Item #", "");
    if (CHK_VALU(1, store.workCount, text.c_str()) != 0) {
      playCue1();
      page.started = false;
      const std::int32_t last = store.workCount;
      for (std::int32_t n = itemNumberIn(text); n <= last; ++n) {
        const IndexEntry& entry = store.workEntries[static_cast<std::size_t>(n - 1)];
        const int answer = BWCCMessageBox(
            app.mainWindow,
            "File #" + std::to_string(n) + " is " + shownName(entry) + "! Print this one?",
            app.title + " - " + app.commandName, BOX_YES_NO_CANCEL);
        if (answer == IDYES) {
          drawMessageText("Adding ... Item #" + std::to_string(n), CLR_BLUE);
          addItemToPage(n);
        } else if (answer == IDCANCEL) {
          n = last;
        }
        // Only this command's lines count: an earlier page is no reason to stop.
        if (page.started && page.lineCount > PAGE_LIMIT) n = last;
      }
      // Nothing accepted: nothing of an earlier command is printed again.
      if (page.started) {
        printItemPage();
      } else {
        playCue2();
      }
    }
  }
  selectFont(GetDC(app.mainWindow), nullptr);
}
