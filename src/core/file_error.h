// The failure of a file operation: its error number and what failed.
#pragma once

#include <string>

// Raised by file operations inside a guarded operation. Negative numbers
// are file-system failures; -2 is a file that cannot be opened.
struct FileError {
  int number;
  std::string description;
};

constexpr int ERROR_CANNOT_OPEN = -2;
constexpr int ERROR_CANNOT_READ = -3;
constexpr int ERROR_CANNOT_WRITE = -4;
constexpr int ERROR_CANNOT_RENAME = -5;
constexpr int ERROR_CANNOT_DELETE = -6;
constexpr int ERROR_NO_MEMORY = 8;

// Builds the FileError for a failed system call from errno.
FileError fileErrorFromErrno(int number, const std::string& what, const std::string& path);
