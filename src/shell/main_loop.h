// The main loop, the command table and the handlers it runs itself.
#pragma once

#include <string_view>

[[noreturn]] void mainLoop();
void dispatchCommand(int code);

// The common check: true, after the no-data report, when the current index
// is empty.
bool currentIndexEmpty();
// The choice a menu id names (firstId is choice 1, then on for count ids),
// or the one the user picks from the list when the code is not one of them.
int choiceFor(int firstId, int count, std::string_view choices);

void cmdView();
void cmdPrint();
void cmdUtilities();
