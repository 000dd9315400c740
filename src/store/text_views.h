// The commands that show text in the list viewer: the numbered listing of
// the current index, and Load ASCII for any text file.
#pragma once

#include <string>

// View Index: the unchanged current index as numbered lines. Runs inside
// runGuarded; commandName is "View" when it starts.
void viewIndexListing();
// Load ASCII: counts a chosen text file's lines with the meter and shows it
// in a narrow viewer. Runs inside runGuarded.
void loadAsciiCommand();

// The listing's and Find's temporary file: "Linkdex.tmp" in the start folder.
std::string temporaryListName();
// True when bytesNeeded fit on the start volume; otherwise the refusal cue
// and the message, and false.
bool roomForTemporaryList(double bytesNeeded);
