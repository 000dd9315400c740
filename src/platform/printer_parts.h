// What the printer's pieces share: the names the default printer goes by,
// the default printer itself, the job behind a printer's context and the
// face printed text falls back to. Included only inside src/platform/.
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <memory>
#include <string>
#include <string_view>

namespace platform::detail {

inline constexpr const char* PDF_NAME = "PDF";
inline constexpr const char* PDF_DRIVER = "PDF";
inline constexpr const char* PDF_PORT = "FILE:";
inline constexpr const char* CUPS_DRIVER = "CUPS";
inline constexpr const char* CUPS_PORT = "CUPS:";

struct DefaultPrinter {
  enum class Kind { None, Pdf, Queue } kind = Kind::None;
  std::string name;
  bool takesJobs = false;
};
// The PDF file when one is set, else the CUPS default queue, else none.
DefaultPrinter defaultPrinter();

// Names of printers and profile keys compare without regard to case.
bool sameText(std::string_view a, std::string_view b);

// One document on one printer, from CreateDC to DeleteDC.
struct PrinterJob {
  std::string queue;  // the CUPS queue; empty for the PDF file
  QString pdfPath;    // the PDF file that stands for the printer
  QString spoolPath;  // where the pages are drawn until ENDDOC
  std::string title;  // the document name
  // The page in the printer's terms, and the PDF the pages are drawn into
  // from STARTDOC on. A PDF writer, not a QPrinter: that would ask the print
  // server for its default printer, without a bound on the wait.
  QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
  int resolution = 1200;  // device pixels an inch
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
  bool pageOpen = false;  // the current page has not been ejected yet
  int pages = 0;
  bool failed = false;
};

// The monospaced face that stands for the program's fixed-pitch fonts.
QFont modernFont();

}  // namespace platform::detail
