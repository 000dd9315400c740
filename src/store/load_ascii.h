// Load ASCII: any text file, shown in the list viewer.
#pragma once

// Counts a chosen text file's lines with the meter and shows it in a narrow
// viewer at the right edge of the screen. Runs inside runGuarded.
void loadAsciiCommand();
