// The one error channel of the core: an operation gives back its value or
// the one error that stopped it, never a sentinel number or errno set by hand.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

// What went wrong; each kind means one thing. The program's numbered file
// errors (-2 for a file that cannot be opened, ...) are made from these only
// where a caller shows them (see errorNumber).
enum class ErrorKind {
  CannotOpen,    // the file or folder could not be opened
  CannotRead,    // reading it failed
  CannotWrite,   // writing, flushing or making it failed
  CannotRename,  // giving it its name failed
  CannotDelete,  // removing it failed
  NotPlainFile,  // a link, folder, device or pipe where a plain file was needed
  BadName,       // a name no operation may take: empty, ".", "..", a "/" or a NUL
  Exists,        // something already has that name
  Refused,       // the system refused it for a reason of its own (see systemError)
  TooLarge,      // more than the operation may hold
  Malformed,     // the input is not what it claims to be
  Busy,          // another program holds it
  TimedOut,      // an outside party did not answer in time
  NoMemory,      // memory ran out
};

struct Error {
  ErrorKind kind;
  int systemError = 0;  // the errno behind it, 0 when none
  std::string what;     // what failed, for the user: "Cannot open web.idx"
};

// The value of an operation, or its Error. Test with ok() (or as a bool),
// then read value() or error().
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::move(value)) {}
  Result(Error error) : held_(std::move(error)) {}

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(held_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(held_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(held_));
  }
  const Error& error() const {
    assert(!ok());
    return std::get<1>(held_);
  }

 private:
  std::variant<T, Error> held_;
};

// The result of an operation that gives back nothing but success.
struct Done {};
using Status = Result<Done>;
inline Status done() { return Done{}; }

// An Error of kind for a failed system call, taking errno as it stands.
Error errorFromErrno(ErrorKind kind, std::string what);

// The error's text for the user: what failed, then the system's reason.
std::string errorText(const Error& error);

// The number the program's file error box shows for kind (-2 for CannotOpen,
// -3 CannotRead, -4 CannotWrite, -5 CannotRename, -6 CannotDelete, 8 NoMemory;
// the other kinds count as the file system's: -1).
int errorNumber(ErrorKind kind);
