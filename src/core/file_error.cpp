// Naming a failed file operation for the error box.
#include "core/file_error.h"

#include <cerrno>

#include "core/atomic_file.h"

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

namespace cli {

namespace {

template <class T>
T orThrow(Result<T> result) {
  if (!result) {
    throw FileError{errorNumber(result.error().kind), errorText(result.error())};
  }
  return std::move(result).value();
}

}  // namespace

IdxFile readIdxChecked(const std::string& path, std::int32_t maxLines) {
  return orThrow(::readIdxChecked(path, maxLines));
}

void replaceFile(const std::string& target, std::string_view bytes, const std::string& backup) {
  orThrow(::replaceFile(target, bytes, backup));
}

}  // namespace cli
