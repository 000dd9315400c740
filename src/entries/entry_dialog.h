// The entry dialog of Input and Modify, and the address From Clipboard
// leaves waiting for it.
#pragma once

#include <string>

// Entry bytes (Windows-1252) the next entry dialog puts into its Address
// field; empty when nothing is waiting.
extern std::string pendingAddress;
