// The shared print job: the default printer from the profile, the grid and
// its font, one line drawn into its rectangle, and the end of the job.
#include "print/print_job.h"

#include <string>

#include "platform/gdi.h"
#include "platform/printer.h"
#include "screen/colors.h"
#include "screen/status.h"

namespace {

constexpr int PROFILE_SIZE = 80;

}  // namespace

// The profile value reads as device, driver and port between commas, and CreateDC wants the driver
// first. With "Laser,winspool,LPT1:" the commas sit at 5 and 14, giving "winspool", "Laser" and
// "LPT1:". Later commas stay in the port part.
HDC openDefaultPrinter() {
  const std::string device = GetProfileString("windows", "device", ",,,", PROFILE_SIZE);
  const std::size_t first = device.find(',');
  if (first == std::string::npos) return nullptr;
  const std::size_t second = device.find(',', first + 1);
  if (second == std::string::npos) return nullptr;
  const std::string_view text(device);
  return CreateDC(text.substr(first + 1, second - first - 1), text.substr(0, first),
                  text.substr(second + 1), nullptr);
}

PrintPage startPrintJob(HDC printer, std::string_view documentName) {
  PrintPage page;
  page.printer = printer;
  // A refused start is only recorded: the caller still draws its lines and learns of it from
  // finishPrintJob, which also releases the handles.
  page.sound = Escape(printer, STARTDOC, documentName) > 0;
  page.pageWidth = GetDeviceCaps(printer, HORZRES);
  page.pageHeight = GetDeviceCaps(printer, VERTRES);
  // Integer division leaves spare pixels that the margins share out. A page of 2400 by 3300 gives
  // cells of 25 by 45, a left margin of (2400 - 80 * 25) / 2 = 200 and a top margin of (3300 - 72
  // * 45) / 2 = 30.
  page.columnWidth = static_cast<std::int16_t>(page.pageWidth / GRID_COLUMNS);
  page.lineHeight = static_cast<std::int16_t>(page.pageHeight / GRID_LINES);
  page.leftMargin =
      static_cast<std::int16_t>((page.pageWidth - PRINTED_COLUMNS * page.columnWidth) / 2);
  page.topMargin = static_cast<std::int16_t>((page.pageHeight - GRID_LINES * page.lineHeight) / 2);
  page.printFont = CreateFont(page.lineHeight, page.columnWidth, 0, 0, FW_NORMAL, false, false,
                              false, OEM_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              DRAFT_QUALITY, FF_MODERN | DEFAULT_PITCH, "ms san serif");
  selectFont(printer, page.printFont);
  return page;
}

void drawPrintLine(const PrintPage& page, int line, std::string_view utf8, int width) {
  const RECT rect{page.leftMargin, page.topMargin + line * page.lineHeight,
                  page.leftMargin + width * page.columnWidth,
                  page.topMargin + (line + 1) * page.lineHeight};
  DrawText(page.printer, utf8, rect, DT_SINGLELINE | DT_VCENTER);
}

void nextPrintPage(PrintPage& page) {
  if (Escape(page.printer, NEWFRAME) <= 0) page.sound = false;
  selectFont(page.printer, page.printFont);
}

bool finishPrintJob(PrintPage& page) {
  if (Escape(page.printer, NEWFRAME) <= 0) page.sound = false;
  if (Escape(page.printer, ENDDOC) <= 0) page.sound = false;
  selectBrush(page.printer, Brush{CLR_WHITE});
  selectPen(page.printer, Pen{PS_SOLID, 1, CLR_WHITE});
  // The device context goes before the font, because GDI must not delete a font that is still
  // selected into one.
  DeleteDC(page.printer);
  page.printer = nullptr;
  DeleteObject(page.printFont);
  page.printFont = nullptr;
  SetCursor(CursorShape::Arrow);
  clearMessageLine();
  return page.sound;
}

// Also called when no job was started, so it takes back the caller's hourglass itself.
void reportPrinterProbs() {
  clearMessageLine();
  SetCursor(CursorShape::Arrow);
  playCue2();
  showMessage("Printer Probs!!!", CLR_RED, LONG_MESSAGE_TICKS);
}
