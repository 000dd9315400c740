// LinkDex: starts the application and hands over to the program's entry.
#include "platform/app.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  platform::startApplication(argc, argv);
  return platform::runProgram(linkdexMain);
}
