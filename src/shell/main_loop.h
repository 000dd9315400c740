// The main loop, the command table and the choice lists several commands use.
#pragma once

#include <string_view>

[[noreturn]] void mainLoop();
void dispatchCommand(int code);

// Shows the choice list centred on (x, y); 0 for a dismissal or the title
// line, otherwise the picked choice's number (1 for the first after the title).
int popupChoice(std::string_view choices, int x, int y);
// The same, centred on the start-up window.
int popupChoiceCentred(std::string_view choices);
bool printerReady();

// The common check: true, after the no-data report, when the current index
// is empty.
bool currentIndexEmpty();
// The choice a menu id names (firstId is choice 1, then on for count ids),
// or the one the user picks from the list when the code is not one of them.
int choiceFor(int firstId, int count, std::string_view choices);

void cmdView();
void cmdPrint();
void cmdUtilities();
