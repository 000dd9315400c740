// LinkDex: starts the application and hands over to the program's entry.
#include <cstdio>

#include "platform/app.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  const std::string problem = platform::displayProblem();
  if (!problem.empty()) {
    std::fprintf(stderr, "LinkDex: %s\n", problem.c_str());
    return 1;
  }
  platform::startApplication(argc, argv);
  return platform::runProgram(linkdexMain);
}
