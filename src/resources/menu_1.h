// The menu bar resource MENU_1. Its ids are the commands the dispatcher
// serves and the ids of the menu help texts in the string table.
#pragma once

#include "platform/menu.h"

extern const MenuTemplate MENU_1;
