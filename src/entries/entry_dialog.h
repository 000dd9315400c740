// The entry dialog of Input and Modify, the Input command, and the address
// From Clipboard leaves waiting for the next entry dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "entries/entry_controls.h"
#include "platform/types.h"

// Entry bytes (Windows-1252) the next entry dialog puts into its Address
// field; empty when nothing is waiting.
extern std::string pendingAddress;

// Input asks with OK and Cancel; Modify with Yes, No and Abort.
enum class EntryDialogMode { Input, Modify };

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

// One answer of the entry dialog: its button, the Alt letter that presses
// it, and whether it goes on (cue 1) or leaves (cue 2).
struct EntryAnswer {
  int id;
  char letter;
  bool goesOn;
};
// Takes events until the open entry dialog is answered: a click on one of
// answers' buttons, its Alt letter (which shows the button pressed), Alt+F4
// (which presses leaveId) or the right button (leaveId, once the buttons are
// up). onAnswer, when given, runs with the answer before its cue sounds; the
// clock is drawn at every timer tick. Returns the answer's id.
int awaitEntryAnswer(std::span<const EntryAnswer> answers, int leaveId,
                     const std::function<void(int id)>& onAnswer = {});

// The Input command: one new entry at the end of the current index.
void inputEntry();
// The Input dialog's loop, then the checks and the storing; closes it.
void runInputDialog();
