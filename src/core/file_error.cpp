// Turning a failed system call into the FileError the error box reports.
#include "core/file_error.h"

#include <cerrno>
#include <cstring>

FileError fileErrorFromErrno(int number, const std::string& what, const std::string& path) {
  const int saved = errno;
  // The box shows one line: control bytes in a file name must not break it.
  std::string shownPath = path;
  for (char& c : shownPath) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  std::string description = what;
  if (!shownPath.empty()) description += " " + shownPath;
  if (saved != 0) {
    description += ": ";
    description += std::strerror(saved);
  }
  return FileError{number, description};
}
