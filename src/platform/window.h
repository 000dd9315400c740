// The main window: caption, placement, client area, system menu, caption
// flashing and the class icon. Dialogs are in platform/controls.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

HWND createMainWindow(std::string_view caption, int x, int y, int width, int height);
// The main window or a dialog with its controls; its queued messages and
// timers go with it.
void DestroyWindow(HWND window);
HWND mainWindowHandle();  // nullptr before createMainWindow

// Client area size and its top-left corner in screen coordinates, of the
// main window, a dialog or a control.
RECT GetClientRect(HWND window);
POINT ClientToScreen(HWND window, POINT p);
// A window's title, or a control's text.
std::string GetWindowText(HWND window);

// Sets the text of a system-menu item by command (SC_CLOSE).
void ModifySystemMenu(HWND window, UINT command, std::string_view text);
std::string systemMenuText(HWND window, UINT command);

// Flips the caption between its active and inverted look (invert true), or
// restores the normal look (invert false).
void FlashWindow(HWND window, bool invert);

void setClassIcon(HWND window, HICON icon);  // SetClassWord with GCW_HICON

// Puts what was drawn on the client area on the screen now, unless that
// happened less than a frame ago: a loop that draws per item shows its
// progress at display rate, not once per item.
void presentAtDisplayRate(HWND window);

// Desktop size in pixels.
int desktopWidth();
int desktopHeight();
