// Menus: the menu bar built from a resource table, check marks by command,
// highlight reports (WM_MENUSELECT) and pop-up choice menus.
#pragma once

#include <string_view>

#include "platform/types.h"

// One row of a menu resource. level 0 rows are the bar's popups, deeper
// rows belong to the nearest shallower popup above them. A row with no text
// and id 0 is a separator.
struct MenuTemplateItem {
  int level;
  const char* text;
  UINT id;
  UINT flags;  // MF_POPUP, MF_CHECKED, MF_HELP
};
struct MenuTemplate {
  const MenuTemplateItem* items;
  int count;
};

HMENU LoadMenu(const MenuTemplate& menu);
void SetMenu(HWND window, HMENU menu);
void DestroyMenu(HMENU menu);
void CheckMenuItem(HMENU menu, UINT id, UINT flags);  // MF_BYCOMMAND | MF_CHECKED
bool isMenuItemChecked(HMENU menu, UINT id);

// Pop-up menus for choice lists.
HMENU CreatePopupMenu();
void AppendMenu(HMENU menu, UINT flags, UINT id, std::string_view text);
// Shows the menu with its top-left corner at (x, y) in screen coordinates
// and returns the picked id, or 0 when the user dismissed it.
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);

// Width and height of the dialog base unit in pixels.
int dialogBaseUnitX();
int dialogBaseUnitY();
