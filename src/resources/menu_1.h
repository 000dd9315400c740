// The menu bar resource MENU_1. Its ids are the commands the dispatcher
// serves and the ids of the menu help texts in the string table.
#pragma once

#include "platform/menu.h"

extern const MenuTemplate MENU_1;

// The first id of each submenu whose items are choices of one command, in
// the order of its choice list: View (Index, Item), Sort and Modify (Name,
// Address), Print (Index, Item), Find (Name, Address, What?) and the six
// Utilities.
constexpr int VIEW_MENU_IDS = 200;
constexpr int SORT_MENU_IDS = 210;
constexpr int MODIFY_MENU_IDS = 220;
constexpr int PRINT_MENU_IDS = 230;
constexpr int FIND_MENU_IDS = 240;
constexpr int UTILITY_MENU_IDS = 20;
constexpr int UTILITY_COUNT = 6;
