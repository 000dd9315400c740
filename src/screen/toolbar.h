// The toolbar along the top of the client area: 19 image buttons in five
// groups, each sending the command id its menu item or key also reaches.
#pragma once

#include <array>
#include <string>

#include "platform/toolbar.h"

// The toolbar's own id; a WM_COMMAND carrying it is not a button.
constexpr int TOOLBAR_ID = 999;
// The first button's command id; button k sends FIRST_BUTTON_ID + k.
constexpr int FIRST_BUTTON_ID = 900;
constexpr int BUTTON_COUNT = 19;

// The 24 records, separators included, in their order along the bar.
const std::array<TBBUTTON, 24>& toolbarButtons();

// Builds the toolbar on the main window from the table and the strip
// toolbarBitmap, then has it size itself.
void createToolbar();

// A button's bubble text from the string table: the command id less 100,
// and for the first button the text of the kind in memory ("URL", "Email").
std::string toolbarButtonText(int command);
// What a button does, from the menu help texts of the command it sends.
std::string toolbarButtonHelp(int command);
