// The entry dialog of Input and Modify, the Input command, and the address
// From Clipboard leaves waiting for the next entry dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

// Entry bytes (Windows-1252) the next entry dialog puts into its Address
// field; empty when nothing is waiting.
extern std::string pendingAddress;

// Input asks with OK and Cancel; Modify with Yes, No and Abort.
enum class EntryDialogMode { Input, Modify };

// Control ids of the entry dialog.
constexpr int ITEM_NUMBER_ID = 1000;
constexpr int NAME_FIELD_ID = 1004;
constexpr int ADDRESS_FIELD_ID = 1005;
constexpr int WHAT_FIELD_ID = 1006;

// Replaces any open entry dialog by a new one showing itemNumber, takes a
// waiting pendingAddress into the Address field, and gives the Name field
// the focus. Returns at once; the caller runs the dialog's loop.
void buildEntryDialog(EntryDialogMode mode, std::int32_t itemNumber);
void closeEntryDialog();
// The open entry dialog, or nullptr.
HWND entryDialog();
// A field of the open dialog as entry bytes; nothing when it holds a
// character an entry cannot keep.
std::optional<std::string> entryFieldBytes(int fieldId);

// The Input command: one new entry at the end of the current index.
void inputEntry();
// The Input dialog's loop, then the checks and the storing; closes it.
void runInputDialog();
