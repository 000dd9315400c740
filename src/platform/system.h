// Questions the program asks of the system: version, memory, mouse, printer
// port, files and folders, free disk space, clipboard and the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Low byte: major version, next byte: minor version (3.95).
std::uint32_t GetVersion();
// Available memory in bytes, capped to what a signed 32-bit count holds.
std::int32_t GetFreeSpace(unsigned flags);
// The layer's own services, apart from the old API's names.
namespace platform {

// Mouse driver reset: true when a pointing device is present.
bool mouseReset();
// Printer status byte of port 0..3: bit 4 selected, bit 7 not busy.
int printerPortStatus(int port);

// Files and folders; names are UTF-8 paths with the native separator.
constexpr char PATH_SEPARATOR = '/';
// True for an existing file that is neither hidden nor a system file.
bool fileExists(std::string_view path);
std::string currentDirectory();  // no trailing separator unless the root
// path made absolute from the current folder, without ".", ".." or doubled
// separators.
std::string absolutePath(std::string_view path);
bool setCurrentDirectory(std::string_view path);
// The mount point of its volume; a volume that does not answer is named
// from the mount table within a bounded time, never waited on.
std::string volumeOf(std::string_view path);
std::int64_t freeBytes(std::string_view path);  // -1 when unknown
// The folder of the program's shared files (help file, example indexes) in
// the install it runs from, share/linkdex beside bin/; empty when it is not
// there, as in a build folder.
std::string installedDataFolder();

bool setClipboardText(std::string_view utf8);
std::optional<std::string> clipboardText();
// The clipboard's text for From Clipboard. answered is false when the
// program holding the clipboard gave no answer within about a second; the
// text is then empty.
struct ClipboardRead {
  bool answered = true;
  std::optional<std::string> text;
};
ClipboardRead readClipboardText();

struct LocalTime {
  int year, month, day;  // month 1..12
  int weekday;           // 0 = Sunday
  int hour, minute, second;
};
LocalTime localNow();

}  // namespace platform
