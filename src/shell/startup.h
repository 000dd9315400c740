// The program's entry: checks, program state, the About box, the two index
// files, the main window with its menu and clock, and the main loop.
#pragma once

#include <string>

#include "platform/system.h"

// Never returns normally: the program ends through endProgram.
void linkdexMain();

void checkEnvironment();
void initProgramState();
bool mousePresent();
void loadFonts();
void loadBitmaps();

// "Wed, Mar 4/98" for Wednesday 4 March 1998.
std::string dateTextFor(const platform::LocalTime& date);
// The folder text for a current directory: ends with the separator.
std::string folderText(const std::string& currentDirectory);
