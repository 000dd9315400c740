// Quitting safely, the About box and the help file.
#pragma once

// Returns only when the user declines to quit.
void quitProgram(bool askQuit);
[[noreturn]] void endProgram();
void showAbout();
void showHelp(bool contents);
