// Drawing on a window's client area: pens, brushes, pixels, lines, text in
// a rectangle, fonts, bitmaps, icons and the mouse cursor.
#pragma once

#include <string_view>

#include "platform/types.h"

struct Pen {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};
struct Brush {
  COLORREF color = 0;
};

HDC GetDC(HWND window);  // the window's one drawing context
void selectPen(HDC dc, Pen pen);
void selectBrush(HDC dc, Brush brush);
void selectFont(HDC dc, HFONT font);  // nullptr selects the system font
void SetTextColor(HDC dc, COLORREF color);
void SetBkColor(HDC dc, COLORREF color);

void SetPixel(HDC dc, int x, int y, COLORREF color);
void MoveTo(HDC dc, int x, int y);
void LineTo(HDC dc, int x, int y);  // the end point is not painted
// Outline with the pen, inside with the brush; right and bottom excluded.
void Rectangle(HDC dc, int left, int top, int right, int bottom);
// Opaque text on the background colour, clipped to the rectangle.
void DrawText(HDC dc, std::string_view utf8, RECT rect, UINT flags);
COLORREF GetPixel(HDC dc, int x, int y);

// A positive height is the character cell's (ascent plus descent), a
// negative one the characters' own height (the cell less its leading).
HFONT CreateFont(int height, int weight, int pitchAndFamily, std::string_view face);
void DeleteObject(HFONT font);

HBITMAP LoadBitmap(std::string_view resourceName);
void DeleteObject(HBITMAP bitmap);

// WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH; never
// deleted. nullptr for any other number.
HBRUSH GetStockObject(int brush);

HICON LoadIcon(std::string_view resourceName);
void DestroyIcon(HICON icon);

enum class CursorShape { Arrow, Hourglass };
void SetCursor(CursorShape shape);
