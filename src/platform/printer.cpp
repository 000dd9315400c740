// The printer behind the old API: the default printer is a PDF file when one
// is set, otherwise the CUPS default queue. Pages are drawn with Qt's PDF
// printer; a queue gets the finished document through libcups, which says
// whether the job was taken.
#include "platform/printer.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QSettings>
#include <QTemporaryFile>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <type_traits>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace {

using platform::detail::qs;
using platform::detail::u8;

constexpr const char* PDF_NAME = "PDF";
constexpr const char* PDF_DRIVER = "PDF";
constexpr const char* PDF_PORT = "FILE:";
constexpr const char* CUPS_DRIVER = "CUPS";
constexpr const char* CUPS_PORT = "CUPS:";

constexpr int STATUS_READY = 0x90;    // selected, not busy
constexpr int STATUS_REFUSES = 0x18;  // selected, busy, error
constexpr const char* CUPS_STOPPED = "5";

// The faces Debian ships in place of one this desktop lacks, by the family
// the program asks for. Liberation Mono has Courier New's metrics: every
// character the same advance, so the program's columns line up.
constexpr const char* MODERN_FACE = "Liberation Mono";
constexpr const char* ROMAN_FACE = "Liberation Serif";
constexpr const char* SWISS_FACE = "Liberation Sans";

// libcups, opened the first time the program asks about a printer, so that
// start-up loads none of it (Qt's own print plugin loads it the same way).
struct Cups {
  decltype(&cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&cupsGetOption) getOption = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsPrintFile2) printFile = nullptr;
  decltype(&cupsLastErrorString) lastError = nullptr;
  bool loaded() const { return getNamedDest && getOption && freeDests && printFile && lastError; }
};

template <typename F>
void symbol(void* library, F& function, const char* name) {
  function = reinterpret_cast<F>(::dlsym(library, name));
}

const Cups& cups() {
  static const Cups loaded = [] {
    Cups c;
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return c;
    symbol(library, c.getNamedDest, "cupsGetNamedDest");
    symbol(library, c.getOption, "cupsGetOption");
    symbol(library, c.freeDests, "cupsFreeDests");
    symbol(library, c.printFile, "cupsPrintFile2");
    symbol(library, c.lastError, "cupsLastErrorString");
    return c;
  }();
  return loaded;
}

struct DefaultPrinter {
  enum class Kind { None, Pdf, Queue } kind = Kind::None;
  std::string name;
  bool takesJobs = false;
};

// A CUPS destination by name (the default one for an empty name), with its
// state; nothing when CUPS has none or cannot be reached.
std::optional<DefaultPrinter> cupsQueue(const std::string& name) {
  const Cups& c = cups();
  if (!c.loaded()) return std::nullopt;
  cups_dest_t* dest =
      c.getNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr);
  if (!dest) return std::nullopt;
  DefaultPrinter printer{DefaultPrinter::Kind::Queue, dest->name ? dest->name : "", true};
  const char* state = c.getOption("printer-state", dest->num_options, dest->options);
  const char* accepting =
      c.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  if (state && std::string_view(state) == CUPS_STOPPED) printer.takesJobs = false;
  if (accepting && std::string_view(accepting) == "false") printer.takesJobs = false;
  c.freeDests(1, dest);
  if (printer.name.empty()) return std::nullopt;
  return printer;
}

DefaultPrinter defaultPrinter() {
  if (!platform::printerPdfPath().empty()) {
    return {DefaultPrinter::Kind::Pdf, PDF_NAME, true};
  }
  return cupsQueue("").value_or(DefaultPrinter{});
}

bool sameText(std::string_view a, std::string_view b) {
  return QString::compare(qs(a), qs(b), Qt::CaseInsensitive) == 0;
}

QFont modernFont() {
  QFont font(QString::fromLatin1(MODERN_FACE));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

}  // namespace

// One document on one printer, from CreateDC to DeleteDC.
struct platform::detail::PrinterJob {
  std::string queue;  // the CUPS queue; empty for the PDF file
  QString pdfPath;    // the PDF file that stands for the printer
  QString spoolPath;  // where the pages are drawn until ENDDOC
  std::string title;  // the document name
  QPrinter printer{QPrinter::HighResolution};
  std::unique_ptr<QPainter> painter;
  bool pageOpen = false;  // the current page has not been ejected yet
  int pages = 0;
  bool failed = false;
};

namespace {

using platform::detail::PrinterJob;

void traceJob(const PrinterJob& job, const std::string& what, const std::string& detail) {
  platform::trace("print", {what, job.title, std::to_string(job.pages),
                            job.queue.empty() ? std::string("pdf") : "cups:" + job.queue, detail});
}

void dropSpool(PrinterJob& job) {
  if (!job.spoolPath.isEmpty()) QFile::remove(job.spoolPath);
  job.spoolPath.clear();
}

// Reserves a fresh file beside the target (for the PDF file, so that the
// finished document replaces it in one step) or in the temporary folder.
bool reserveSpool(PrinterJob& job) {
  const QString pattern = job.queue.empty()
                              ? QFileInfo(job.pdfPath).absolutePath() + QStringLiteral("/.") +
                                    QFileInfo(job.pdfPath).fileName() + QStringLiteral(".XXXXXX")
                              : QDir::temp().filePath(QStringLiteral("linkdex-print-XXXXXX.pdf"));
  QTemporaryFile file(pattern);
  file.setAutoRemove(false);
  if (!file.open()) return false;
  job.spoolPath = file.fileName();
  return true;
}

int startDocument(PrinterJob& job, std::string_view name) {
  if (job.painter) return SP_ERROR;
  job.title = std::string(name);
  if (!reserveSpool(job)) {
    job.failed = true;
    traceJob(job, "failed", "cannot write beside " + u8(job.pdfPath));
    return SP_ERROR;
  }
  job.printer.setOutputFileName(job.spoolPath);
  job.printer.setDocName(qs(name));
  job.printer.setCreator(QStringLiteral("LinkDex"));
  job.painter = std::make_unique<QPainter>();
  if (!job.painter->begin(&job.printer)) {
    job.failed = true;
    job.painter.reset();
    dropSpool(job);
    traceJob(job, "failed", "the document could not be started");
    return SP_ERROR;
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
    if (!job.printer.newPage()) return SP_ERROR;
    ++job.pages;
  }
  job.pageOpen = false;
  return 1;
}

int endDocument(PrinterJob& job) {
  if (!job.painter) return SP_ERROR;
  const bool drawn = job.painter->end();
  job.painter.reset();
  if (!drawn) {
    job.failed = true;
    dropSpool(job);
    traceJob(job, "failed", "the document could not be finished");
    return SP_ERROR;
  }
  if (job.queue.empty()) {
    QFile::setPermissions(
        job.spoolPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const std::string from = u8(job.spoolPath), to = u8(QFileInfo(job.pdfPath).absoluteFilePath());
    if (std::rename(from.c_str(), to.c_str()) != 0) {
      job.failed = true;
      dropSpool(job);
      traceJob(job, "failed", "cannot replace " + to);
      return SP_ERROR;
    }
    job.spoolPath.clear();
    traceJob(job, "done", to);
    return 1;
  }
  const Cups& c = cups();
  const std::string spool = u8(job.spoolPath);
  const int id = c.loaded() ? c.printFile(CUPS_HTTP_DEFAULT, job.queue.c_str(), spool.c_str(),
                                          job.title.c_str(), 0, nullptr)
                            : 0;
  const std::string why = id > 0       ? "job " + std::to_string(id)
                          : c.loaded() ? std::string(c.lastError() ? c.lastError() : "")
                                       : std::string("no CUPS library");
  dropSpool(job);
  if (id <= 0) {
    job.failed = true;
    traceJob(job, "failed", why);
    return SP_ERROR;
  }
  traceJob(job, "done", why);
  return 1;
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view fallback, int size) {
  std::string value(fallback);
  if (sameText(section, "windows") && sameText(key, "device")) {
    if (const auto& seam = platform::seams().profileDevice) {
      value = *seam;
    } else {
      const DefaultPrinter printer = defaultPrinter();
      if (printer.kind == DefaultPrinter::Kind::Pdf) {
        value = std::string(PDF_NAME) + "," + PDF_DRIVER + "," + PDF_PORT;
      } else if (printer.kind == DefaultPrinter::Kind::Queue) {
        value = printer.name + "," + CUPS_DRIVER + "," + CUPS_PORT;
      }
    }
  }
  const std::size_t room = size > 0 ? static_cast<std::size_t>(size - 1) : 0;
  if (value.size() > room) value.resize(room);
  return value;
}

HDC CreateDC(std::string_view driver, std::string_view device, std::string_view /*port*/,
             const void* initData) {
  if (initData != nullptr) return nullptr;
  auto job = std::make_unique<PrinterJob>();
  job->printer.setOutputFormat(QPrinter::PdfFormat);
  if (sameText(driver, PDF_DRIVER)) {
    const std::string path = platform::printerPdfPath();
    if (path.empty() || device != PDF_NAME) return nullptr;
    job->pdfPath = qs(path);
    // A file has no edge a printer cannot reach.
    job->printer.setFullPage(true);
  } else if (sameText(driver, CUPS_DRIVER)) {
    const std::string name(device);
    if (name.empty() || !cupsQueue(name)) return nullptr;
    job->queue = name;
    // The queue's own paper, printable area and resolution.
    const QPrinterInfo info = QPrinterInfo::printerInfo(qs(name));
    if (!info.isNull()) {
      const QPrinter probe(info, QPrinter::HighResolution);
      job->printer.setResolution(probe.resolution());
      job->printer.setPageLayout(probe.pageLayout());
    }
  } else {
    return nullptr;
  }
  return platform::detail::newPrinterContext(job.release());
}

void DeleteDC(HDC dc) {
  PrinterJob* job = platform::detail::printerJobOf(dc);
  if (!job) return;
  if (job->painter) {
    job->painter->end();
    job->painter.reset();
    traceJob(*job, "abandoned", "");
  }
  dropSpool(*job);
  platform::detail::deletePrinterContext(dc);
  delete job;
}

int GetDeviceCaps(HDC dc, int index) {
  PrinterJob* job = platform::detail::printerJobOf(dc);
  if (!job) return 0;
  const QRect area = job->printer.pageRect(QPrinter::DevicePixel).toRect();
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

HFONT CreateFont(int height, int width, int /*escapement*/, int /*orientation*/, int weight,
                 bool italic, bool underline, bool strikeOut, int /*charSet*/, int /*outPrecision*/,
                 int /*clipPrecision*/, int /*quality*/, int pitchAndFamily,
                 std::string_view face) {
  QFont font;
  if (QFontDatabase::families().contains(qs(face), Qt::CaseInsensitive)) {
    font.setFamily(qs(face));
  } else {
    switch (pitchAndFamily & 0xF0) {
      case FF_ROMAN:
        font.setFamily(QString::fromLatin1(ROMAN_FACE));
        break;
      case FF_SWISS:
        font.setFamily(QString::fromLatin1(SWISS_FACE));
        break;
      default:
        font = modernFont();
    }
  }
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  font.setWeight(weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  // A positive height is the cell's (ascent plus descent), a negative one
  // the characters' own; sizes are device pixels.
  constexpr int PROBE = 1000;
  font.setPixelSize(PROBE);
  const QFontMetricsF probe(font);
  const int cell = std::abs(height);
  const double scale = height > 0 ? cell / probe.height() : cell / probe.ascent();
  font.setPixelSize(std::max(1, static_cast<int>(PROBE * scale)));
  if (width > 0) {
    // The glyphs stretched to the nearest percent of the width asked for;
    // drawing places each character in its own cell of that width.
    const double natural = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
    if (natural > 0) {
      font.setStretch(std::clamp(static_cast<int>(width * 100.0 / natural + 0.5), 1, 4000));
    }
  }
  HFONT made = CreateFont(1, weight, pitchAndFamily, face);
  made->font = font;
  made->cellWidth = std::max(0, width);
  return made;
}

namespace platform {

std::string settingsFilePath() {
  return detail::u8(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("linkdex"),
                              QStringLiteral("linkdex"))
                        .fileName());
}

std::string printerPdfPath() {
  if (const char* path = std::getenv(PRINTER_PDF_VARIABLE); path && *path) return path;
  const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("linkdex"),
                           QStringLiteral("linkdex"));
  const QVariant value = settings.value(QString::fromLatin1(PRINTER_PDF_SETTING));
  // An unquoted value with commas reads as a list; the commas are the name's.
  if (value.typeId() == QMetaType::QStringList) {
    return detail::u8(value.toStringList().join(QLatin1Char(',')));
  }
  return detail::u8(value.toString());
}

int defaultPrinterStatus() {
  const DefaultPrinter printer = defaultPrinter();
  if (printer.kind == DefaultPrinter::Kind::None) return 0;
  return printer.takesJobs ? STATUS_READY : STATUS_REFUSES;
}

}  // namespace platform

namespace platform::detail {

void drawPrinterText(PrinterJob* job, HFONT font, const QString& text, RECT rect, UINT flags,
                     COLORREF color) {
  if (!job || !job->painter || !job->painter->isActive()) return;
  if (!job->pageOpen) {
    if (!job->printer.newPage()) return;
    job->pageOpen = true;
    ++job->pages;
  }
  QFont shown = font ? font->font : modernFont();
  if (!font) shown.setPixelSize(std::max(1, job->printer.resolution() / 6));  // 12 points
  const QFontMetricsF fm(shown);
  const QRawFont raw = QRawFont::fromFont(shown);
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  // Each character in its cell: the font's own advances, or the fixed one.
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  if (font && font->cellWidth > 0) {
    for (qsizetype i = 0; i < glyphs.size(); ++i) positions.append(QPointF(i * font->cellWidth, 0));
  } else {
    QPointF at;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) {
      positions.append(at);
      at += advance;
    }
  }
  const double width = glyphs.isEmpty()
                           ? 0
                           : (font && font->cellWidth > 0 ? glyphs.size() * font->cellWidth
                                                          : fm.horizontalAdvance(text));
  const double x = (flags & DT_CENTER) ? (rect.left + rect.right - width) / 2.0 : rect.left;
  const double y = (flags & DT_VCENTER) && (flags & DT_SINGLELINE)
                       ? (rect.top + rect.bottom - fm.height()) / 2.0
                       : rect.top;
  // Characters wholly outside the rectangle are left out, not only hidden by
  // the clip, so that the document holds no text the page does not show.
  QList<quint32> shownGlyphs;
  QList<QPointF> shownPositions;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const double start = x + positions[i].x();
    const double end = i + 1 < positions.size()      ? x + positions[i + 1].x()
                       : font && font->cellWidth > 0 ? start + font->cellWidth
                                                     : x + width;
    if (start >= rect.right || end <= rect.left) continue;
    shownGlyphs.append(glyphs[i]);
    shownPositions.append(positions[i]);
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(shownGlyphs);
  run.setPositions(shownPositions);
  QPainter& p = *job->painter;
  p.save();
  p.setClipRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
  p.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  p.drawGlyphRun(QPointF(x, y + fm.ascent()), run);
  p.restore();
}

}  // namespace platform::detail
