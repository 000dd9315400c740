// View Item: one entry of the current index in a dialog whose image buttons
// step to the previous or next entry, jump to another number, or leave.
#pragma once

#include <string_view>

// The View Item command: asks for the starting number and shows that entry.
void viewItem();
// Shows the entry numbered by text, which CHK_VALU has accepted for the
// borrowed index (workEntries, workCount), and steps through it until the
// user leaves. A text that names no item of it shows nothing.
void showItemDialog(std::string_view text);
