// The Error of a failed file operation, naming the file so that the error
// box can show it on one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/idx_check.h"
#include "core/result.h"

// An Error of kind whose text is what, then path (its control bytes shown
// as "?"), with systemError as its reason (0 for none).
Error fileError(ErrorKind kind, std::string_view what, const std::string& path, int systemError);
// The same for a failed system call, taking errno as it stands.
Error fileErrorFromErrno(ErrorKind kind, std::string_view what, const std::string& path);

// Kept only for the command line until it reads the results itself: the
// error as an exception, and the two operations it calls raising it.
struct FileError {
  int number;
  std::string description;
};
namespace cli {
IdxFile readIdxChecked(const std::string& path, std::int32_t maxLines);
void replaceFile(const std::string& target, std::string_view bytes,
                 const std::string& backup = std::string());
}  // namespace cli
