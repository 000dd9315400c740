// How a command of linkdex-cli ends: its exit code, as grep has them, and the
// failure that ends it early with a message on stderr.
#pragma once

#include <string>

namespace cli {

constexpr int EXIT_DONE = 0;     // done, or found
constexpr int EXIT_NOTHING = 1;  // nothing found (find, query), or a finding (verify, check)
constexpr int EXIT_ERROR = 2;    // an error: bad usage, a refusal, a file not read or written

// The exit codes as --help and the manual page state them.
constexpr const char* EXIT_STATUS_TEXT =
    "Exit codes: 0 done or found, 1 nothing found or a finding (a bad file for verify, a dead "
    "link for check, no match for find or query), 2 an error (bad usage, a refusal, a file "
    "that cannot be read or written).";

// A failure that ends a command with a message on stderr and its code.
struct Failure {
  int code;
  std::string message;
};

}  // namespace cli
