#include "core/result.h"

#include <cerrno>

Error errorFromErrno(ErrorKind kind, std::string what) {
  return Error{kind, errno, std::move(what)};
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
