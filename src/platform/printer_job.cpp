// One document on the default printer, from CreateDC to DeleteDC: pages
// drawn with Qt's PDF printer into a spool file, then, at ENDDOC, the whole
// document written over the PDF file that stands for the printer, as an
// index is written, or handed to the CUPS queue.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryFile>
#include <optional>

#include "core/atomic_file.h"
#include "core/result.h"
#include "platform/cups.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/printer.h"
#include "platform/printer_parts.h"
#include "platform/testing.h"

namespace {

using platform::detail::PrinterJob;
using platform::detail::qs;
using platform::detail::u8;

// A print made anew is the user's alone, as a browser's saved page is;
// one that replaces an older print keeps that file's bits.
constexpr unsigned NEW_PRINT_MODE = 0600;

void traceJob(const PrinterJob& job, const std::string& what, const std::string& detail) {
  platform::trace("print", {what, job.title, std::to_string(job.pages),
                            job.queue.empty() ? std::string("pdf") : "cups:" + job.queue, detail});
}

int failJob(PrinterJob& job, const std::string& why) {
  job.failed = true;
  traceJob(job, "failed", why);
  return SP_ERROR;
}

void dropSpool(PrinterJob& job) {
  if (!job.spoolPath.isEmpty()) QFile::remove(job.spoolPath);
  job.spoolPath.clear();
}

// Reserves a fresh file, the user's alone, in the temporary folder.
bool reserveSpool(PrinterJob& job) {
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("linkdex-print-XXXXXX.pdf")));
  file.setAutoRemove(false);
  if (!file.open()) return false;
  job.spoolPath = file.fileName();
  return true;
}

// The bytes of the finished document; nothing when it cannot be read or is
// cut short (a PDF ends with its end-of-file mark, which a full disk would
// have kept out of the spool).
std::optional<std::string> finishedDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError || !bytes.trimmed().endsWith("%%EOF")) {
    return std::nullopt;
  }
  return bytes.toStdString();
}

int startDocument(PrinterJob& job, std::string_view name) {
  if (job.painter) return SP_ERROR;
  job.title = std::string(name);
  if (job.queue.empty()) {
    // A link that leads to no file is refused before anything is drawn.
    const Result<std::string> target = writtenPath(u8(job.pdfPath));
    if (!target) return failJob(job, target.error().what);
  }
  if (!reserveSpool(job))
    return failJob(job, "cannot make a spool file in " + u8(QDir::tempPath()));
  job.writer = std::make_unique<QPdfWriter>(job.spoolPath);
  job.writer->setResolution(job.resolution);
  job.writer->setPageLayout(job.layout);
  job.writer->setTitle(qs(name));
  job.writer->setCreator(QStringLiteral("LinkDex"));
  job.painter = std::make_unique<QPainter>();
  if (!job.painter->begin(job.writer.get())) {
    job.painter.reset();
    job.writer.reset();
    dropSpool(job);
    return failJob(job, "the document could not be started");
  }
  job.pageOpen = true;
  job.pages = 1;
  return 1;
}

// The page is ejected now; a new one starts at the next drawing, or here
// when the page already went, so two frames in a row give a blank page.
int newFrame(PrinterJob& job) {
  if (!job.painter) return SP_ERROR;
  if (!job.pageOpen) {
    if (!job.writer->newPage()) return SP_ERROR;
    ++job.pages;
  }
  job.pageOpen = false;
  return 1;
}

int endDocument(PrinterJob& job) {
  if (!job.painter) return SP_ERROR;
  const bool drawn = job.painter->end();
  job.painter.reset();
  job.writer.reset();
  if (!drawn) {
    dropSpool(job);
    return failJob(job, "the document could not be finished");
  }
  if (job.queue.empty()) {
    const std::optional<std::string> document = finishedDocument(job.spoolPath);
    dropSpool(job);
    if (!document) return failJob(job, "the document could not be finished");
    // Written as an index is: beside the file, flushed, and only then given
    // its name, so a failure leaves the older print as it was.
    const Status written = replaceFile(u8(job.pdfPath), *document, std::string(), NEW_PRINT_MODE);
    if (!written) return failJob(job, written.error().what);
    traceJob(job, "done", u8(QFileInfo(job.pdfPath).absoluteFilePath()));
    return 1;
  }
  if (!finishedDocument(job.spoolPath)) {
    dropSpool(job);
    return failJob(job, "the document could not be finished");
  }
  const Result<int> id = platform::detail::cupsPrint(job.queue, u8(job.spoolPath), job.title);
  dropSpool(job);
  if (!id) return failJob(job, id.error().what);
  traceJob(job, "done", "job " + std::to_string(id.value()));
  return 1;
}

}  // namespace

HDC CreateDC(std::string_view driver, std::string_view device, std::string_view /*port*/,
             const void* initData) {
  using namespace platform::detail;
  if (initData != nullptr) return nullptr;
  auto job = std::make_unique<PrinterJob>();
  if (sameText(driver, PDF_DRIVER)) {
    const std::string path = platform::printerPdfPath();
    if (path.empty() || device != PDF_NAME) return nullptr;
    job->pdfPath = qs(path);
    // A file has no edge a printer cannot reach: the layout has no margins.
  } else if (sameText(driver, CUPS_DRIVER)) {
    const std::string name(device);
    if (name.empty()) return nullptr;
    const std::optional<CupsQueue> queue = cupsQueue(name, true);
    if (!queue) return nullptr;
    job->queue = name;
    // The queue's own paper and the margins its printer cannot reach.
    if (const std::optional<CupsPaper>& paper = queue->paper) {
      job->layout = QPageLayout(
          QPageSize(QSizeF(paper->width, paper->length), QPageSize::Millimeter),
          QPageLayout::Portrait, QMarginsF(paper->left, paper->top, paper->right, paper->bottom),
          QPageLayout::Millimeter);
    }
  } else {
    return nullptr;
  }
  return newPrinterContext(job.release());
}

void DeleteDC(HDC dc) {
  PrinterJob* job = platform::detail::printerJobOf(dc);
  if (!job) return;
  if (job->painter) {
    job->painter->end();
    job->painter.reset();
    job->writer.reset();
    traceJob(*job, "abandoned", "");
  }
  dropSpool(*job);
  platform::detail::deletePrinterContext(dc);
  delete job;
}

int GetDeviceCaps(HDC dc, int index) {
  PrinterJob* job = platform::detail::printerJobOf(dc);
  if (!job) return 0;
  const QRect area = job->layout.paintRectPixels(job->resolution);
  if (index == HORZRES) return area.width();
  if (index == VERTRES) return area.height();
  return 0;
}

int Escape(HDC dc, int escape, std::string_view data) {
  PrinterJob* job = platform::detail::printerJobOf(dc);
  if (!job) return SP_ERROR;
  switch (escape) {
    case STARTDOC:
      return startDocument(*job, data);
    case NEWFRAME: {
      const int result = newFrame(*job);
      selectFont(dc, nullptr);
      return result;
    }
    case ENDDOC:
      return endDocument(*job);
    default:
      return SP_ERROR;
  }
}
