// Process start and end: the Qt application, the display check and the
// unwinding exit that ends the program from any depth.
#pragma once

#include <string>

namespace platform {

// Explains in one line why no window can be shown, or returns empty.
std::string displayProblem();

// Creates the application object; lives until the process ends.
void startApplication(int& argc, char** argv);

// Thrown by exitProgram; caught by runProgram and by the test harness.
struct ProgramExit {
  int code;
};
[[noreturn]] void exitProgram(int code);

// Runs the program's entry, returns the exit code it ended with, and
// releases every window the program left.
int runProgram(void (*entry)());

}  // namespace platform
