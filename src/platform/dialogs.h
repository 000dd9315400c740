// Boxes and viewers of the platform: message boxes in the old look, the
// About box, the help viewer and starting other programs.
#pragma once

#include <string_view>

#include "platform/types.h"

// "&&" in text shows as "&". Returns IDOK, IDCANCEL, IDYES or IDNO.
int BWCCMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT style);

// appText is "title bar#first line"; otherText is shown below it.
void ShellAbout(HWND owner, std::string_view appText, std::string_view otherText, HICON icon);

// HELP_INDEX opens file at its contents; HELP_HELPONHELP needs no file.
// Returns at once; the viewer is a window of its own.
bool WinHelp(HWND owner, std::string_view file, UINT command, unsigned long data);

// "command.com" opens the user's terminal in the current folder. Returns a
// value above 31 when the program was started; never waits for it.
int WinExec(std::string_view commandLine, int show);
