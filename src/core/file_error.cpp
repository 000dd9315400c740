// Naming a failed file operation for the error box.
#include "core/file_error.h"

#include <cerrno>

Error fileError(ErrorKind kind, std::string_view what, const std::string& path, int systemError) {
  // The box shows one line: control bytes in a file name must not break it.
  std::string shownPath = path;
  for (char& c : shownPath) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  std::string text(what);
  if (!shownPath.empty()) text += " " + shownPath;
  return Error{kind, systemError, std::move(text)};
}

Error fileErrorFromErrno(ErrorKind kind, std::string_view what, const std::string& path) {
  return fileError(kind, what, path, errno);
}
