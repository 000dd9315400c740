// The default printer and where it is set: a PDF file named by the
// environment or the program's settings file, otherwise the CUPS default
// queue; the profile value "device" and the printer port's status from it.
#include <QSettings>
#include <QString>
#include <cstdlib>

#include "platform/cups.h"
#include "platform/internal.h"
#include "platform/printer.h"
#include "platform/printer_parts.h"
#include "platform/testing.h"

namespace {

using platform::detail::DefaultPrinter;

constexpr int STATUS_READY = 0x90;    // selected, not busy
constexpr int STATUS_REFUSES = 0x18;  // selected, busy, error

}  // namespace

namespace platform::detail {

bool sameText(std::string_view a, std::string_view b) {
  return QString::compare(qs(a), qs(b), Qt::CaseInsensitive) == 0;
}

DefaultPrinter defaultPrinter() {
  if (!printerPdfPath().empty()) return {DefaultPrinter::Kind::Pdf, PDF_NAME, true};
  const std::optional<CupsQueue> queue = cupsQueue("");
  if (!queue) return {};
  return {DefaultPrinter::Kind::Queue, queue->name, queue->takesJobs};
}

}  // namespace platform::detail

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view fallback, int size) {
  using namespace platform::detail;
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
  const detail::DefaultPrinter printer = detail::defaultPrinter();
  if (printer.kind == detail::DefaultPrinter::Kind::None) return 0;
  return printer.takesJobs ? STATUS_READY : STATUS_REFUSES;
}

}  // namespace platform
