// Process start and end: the Qt application, the display check and the
// unwinding exit that ends the program from any depth.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Explains in one line why no window can be shown, or returns empty. It
// connects to the display the window system would use.
std::string displayProblem();

// Creates the application object; lives until the process ends. When no
// window can be shown it says why in one line on stderr and ends the process
// with code 1, instead of Qt's abort.
void startApplication(int& argc, char** argv);

// Thrown by exitProgram; caught by runProgram and by the test harness.
struct ProgramExit {
  int code;
};
[[noreturn]] void exitProgram(int code);
// Says in one line on stderr why the program cannot run, and ends it with
// code 1.
[[noreturn]] void refuseStart(std::string_view reason);

// Runs the program's entry, returns the exit code it ended with, and
// releases every window the program left.
int runProgram(void (*entry)());

}  // namespace platform
