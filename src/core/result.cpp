/*
 * Builds errors from errno and turns them into the text and numbers shown to the user.
 */
#include "core/result.h"

#include <cerrno>
#include <cstring>

Error errorFromErrno(ErrorKind kind, std::string what) {
  // Call this straight after the failure, as later calls may change errno.
  return Error{kind, errno, std::move(what)};
}

std::string errorText(const Error& error) {
  // With no errno there is no reason to add, so the text stands alone.
  if (error.systemError == 0) return error.what;
  return error.what + ": " + std::strerror(error.systemError);
}

int errorNumber(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::CannotOpen:
      return -2;
    case ErrorKind::CannotRead:
      return -3;
    case ErrorKind::CannotWrite:
      return -4;
    case ErrorKind::CannotRename:
      return -5;
    case ErrorKind::CannotDelete:
      return -6;
    case ErrorKind::NoMemory:
      return 8;
    default:
      return -1;
  }
}
