// The toolbar control: a row of image buttons along the top of a window's
// client area, cut from one bitmap strip, with bubble help asked of the
// parent. A click arrives in the program's queue as WM_COMMAND, hwnd the
// parent, wParam the button's command id, lParam the toolbar; the right
// button pressed on it as WM_RBUTTONDOWN to the parent. Resting the mouse on
// a button sends the parent WM_NOTIFY (wParam the toolbar's id, lParam a
// TOOLTIPTEXT with code TTN_NEEDTEXT and idFrom the command id) through the
// hook; a text left in szText shows as a bubble, an empty one shows none.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Toolbar and common-control styles.
constexpr UINT TBSTYLE_TOOLTIPS = 0x0100;
constexpr UINT CCS_TOP = 0x0001;
constexpr UINT CCS_ADJUSTABLE = 0x0020;
// Button states and styles.
constexpr std::uint8_t TBSTATE_ENABLED = 0x04;
constexpr std::uint8_t TBSTYLE_BUTTON = 0x00;
constexpr std::uint8_t TBSTYLE_SEP = 0x01;
// Toolbar messages.
constexpr UINT TB_AUTOSIZE = 0x0400 + 33;

// One button of the table, as the 16-bit record had it (12 bytes).
struct TBBUTTON {
  int iBitmap;
  int idCommand;
  std::uint8_t fsState;
  std::uint8_t fsStyle;
  std::uint32_t dwData;
  int iString;
};

// The header every notification starts with.
struct NMHDR {
  HWND hwndFrom;
  UINT idFrom;
  int code;
};
// The bubble-text request: the parent writes the text into szText.
struct TOOLTIPTEXT {
  NMHDR hdr;
  const char* lpszText;
  char szText[80];
  UINT uFlags;
};

// The toolbar, placed along the top of parent's client area and as wide as
// it. Image k of the strip is the bitmap's square at x = k * dxBitmap; a
// bitmap that has a double-size companion shows it on screens of device
// pixel ratio 2. Button sizes of 0 take the control's default; structSize
// is the caller's record size and is not needed here. Returns nullptr for
// a window that has no client area to hold it.
HWND CreateToolbarEx(HWND parent, UINT style, UINT id, int bitmapCount, const void* module,
                     HBITMAP bitmap, const TBBUTTON* buttons, int buttonCount, int dxButton,
                     int dyButton, int dxBitmap, int dyBitmap, UINT structSize);
