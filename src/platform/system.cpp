// The system questions answered from this machine: version, memory, mouse,
// printer, files and folders, free disk space, clipboard and the clock.
#include "platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDevice>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>

#include "core/paths.h"
#include "platform/clipboard_owner.h"
#include "platform/internal.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "platform/volumes.h"

namespace {

// Major version in the low byte, minor in the next: 95 is 0x5F, so the value is 0x5F03. A version
// seam takes its place in GetVersion.
constexpr std::uint32_t REPORTED_VERSION = 3 | (95 << 8);  // 3.95

// A path handed to the system; nothing for one with a NUL byte, which
// would silently name a different file.
std::optional<std::string> systemPath(std::string_view path) {
  // An empty path is refused too. The copy below gives c_str() the terminating NUL that a
  // string_view does not promise.
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(path);
}

// Clamps instead of truncating: 2147483648 becomes 2147483647, while a bare cast of 4 GiB would
// leave 0. Negative counts become 0.
std::int32_t toInt32(std::int64_t bytes) {
  if (bytes < 0) return 0;
  if (bytes > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(bytes);
}

// Scans label and number pairs until the wanted label. Gives nothing when the file cannot be read
// or has no such line, and GetFreeSpace then falls back on sysconf.
std::optional<std::int64_t> memAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::int64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes) {
    // Takes the rest of the line, the unit if there is one. Left in the stream, "kB" would be read
    // as the next key and the number after it would fail to parse, ending the loop early.
    std::getline(meminfo, unit);
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  return std::nullopt;
}

}  // namespace

std::uint32_t GetVersion() { return platform::seams().version.value_or(REPORTED_VERSION); }

std::int32_t GetFreeSpace(unsigned /*flags*/) {
  if (auto bytes = platform::seams().freeMemory) return toInt32(*bytes);
  if (auto bytes = memAvailable()) return toInt32(*bytes);
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize < 0) return 0;
  // Widened before multiplying, since the product can exceed a 32-bit long.
  return toInt32(static_cast<std::int64_t>(pages) * pageSize);
}

namespace platform {

bool mouseReset() {
  // The seam is an optional bool: a set false is an answer too and ends the search here.
  if (auto mouse = platform::seams().mouse) return *mouse;
  if (QGuiApplication::instance() == nullptr) return false;
  for (const QInputDevice* device : QInputDevice::devices()) {
    if (device->type() == QInputDevice::DeviceType::Mouse ||
        device->type() == QInputDevice::DeviceType::TouchPad) {
      return true;
    }
  }
  return false;
}

int printerPortStatus(int port) {
  // This check also keeps the index inside the seam's array of four.
  if (port < 0 || port > 3) return 0;
  if (auto ports = platform::seams().printerPorts) return (*ports)[static_cast<std::size_t>(port)];
  // The default printer stands at the first port; the others are empty.
  return port == 0 ? defaultPrinterStatus() : 0;
}

bool fileExists(std::string_view path) {
  const auto name = systemPath(path);
  if (!name) return false;
  const std::size_t slash = name->find_last_of('/');
  const std::string_view bare = slash == std::string::npos
                                    ? std::string_view(*name)
                                    : std::string_view(*name).substr(slash + 1);
  // Only the last component is judged: "/a/.x" and "/a/" are refused, "/.a/x" is not. stat follows
  // links, so a link to a regular file counts as one.
  if (bare.empty() || bare.front() == '.') return false;
  struct stat info {};
  return ::stat(name->c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string installedDataFolder() {
  if (seams().dataFolder) return *seams().dataFolder;
  // applicationDirPath needs the application object; before it exists the answer is empty.
  if (!QCoreApplication::instance()) return {};
  // Found from the program's own place, so an install moved as a whole
  // (or unpacked under another prefix) still finds its files.
  const QFileInfo folder(QCoreApplication::applicationDirPath() + "/" + LINKDEX_DATA_FROM_BINDIR);
  if (!folder.isDir()) return {};
  return QDir::cleanPath(folder.absoluteFilePath()).toStdString();
}

std::string currentDirectory() {
  std::string buffer(256, '\0');
  // The buffer doubles from 256 bytes while getcwd reports it too small. The last try is at 2 MiB;
  // after that, or on another error, the result is empty.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the unused tail, whose NUL bytes would otherwise stay part of the string.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

// The current folder is read on each call, so results follow setCurrentDirectory.
std::string absolutePath(std::string_view path) { return cleanPath(path, currentDirectory()); }

bool setCurrentDirectory(std::string_view path) {
  const auto name = systemPath(path);
  return name && ::chdir(name->c_str()) == 0;
}

std::string volumeOf(std::string_view path) {
  const auto name = systemPath(path);
  if (!name) return {};
  // Bounded: a volume whose server is silent must not hold the program.
  return volumeHolding(platform::absolutePath(*name));
}

std::int64_t freeBytes(std::string_view path) {
  if (auto bytes = platform::seams().freeDiskBytes) return *bytes;
  const auto name = systemPath(path);
  if (!name) return -1;
  struct statvfs info {};
  // statvfs fails on a path that does not exist, hence the step through existingAncestor.
  if (::statvfs(existingAncestor(platform::absolutePath(*name)).c_str(), &info) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
  const unsigned long long blocks = info.f_bavail;
  const unsigned long long size = info.f_frsize;
  const unsigned long long limit =
      static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  // Dividing the limit finds an overflow before the multiplication can wrap; the zero test guards
  // the division.
  if (size != 0 && blocks > limit / size) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * size);
}

bool setClipboardText(std::string_view utf8) {
  if (QGuiApplication::instance() == nullptr) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  clipboard->setText(platform::detail::qs(utf8));
  return true;
}

std::optional<std::string> clipboardText() {
  if (QGuiApplication::instance() == nullptr) return std::nullopt;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return std::nullopt;
  const QString text = clipboard->text();
  // An empty text and a clipboard holding no text look the same to the caller: nothing.
  if (text.isEmpty()) return std::nullopt;
  return platform::detail::u8(text);
}

// The owner is asked first, with a limit of one second, because fetching the text depends on that
// program replying. Silent skips the fetch; NoOwner counts as answered without text; Unknown still
// tries the read.
ClipboardRead readClipboardText() {
  constexpr int OWNER_WAIT_MS = 1000;
  switch (detail::askClipboardOwner(OWNER_WAIT_MS)) {
    case detail::OwnerAnswer::Silent:
      return ClipboardRead{false, std::nullopt};
    case detail::OwnerAnswer::NoOwner:
      return ClipboardRead{true, std::nullopt};
    case detail::OwnerAnswer::Answered:
    case detail::OwnerAnswer::Unknown:
      break;
  }
  return ClipboardRead{true, clipboardText()};
}

LocalTime localNow() {
  if (auto now = platform::seams().now) return *now;
  const std::time_t seconds = std::time(nullptr);
  std::tm parts{};
  ::localtime_r(&seconds, &parts);
  // tm counts years from 1900 and months from 0: 124 and 2 become 2024 and 3. Weekdays already
  // start at Sunday = 0.
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace platform
