// The program's colours and the styles of its message boxes.
#pragma once

#include "platform/types.h"

constexpr COLORREF CLR_BLACK = RGB(0, 0, 0);
constexpr COLORREF CLR_WHITE = RGB(255, 255, 255);
constexpr COLORREF CLR_LIGHT_GREY = RGB(192, 192, 192);
constexpr COLORREF CLR_GREY = RGB(130, 130, 130);
constexpr COLORREF CLR_BLUE = RGB(0, 0, 255);
constexpr COLORREF CLR_DARK_RED = RGB(128, 0, 0);
// The status strip compares a message's colour with this value and announces a red one as an
// alert, so choosing it changes how a message is spoken as well as how it looks.
constexpr COLORREF CLR_RED = RGB(255, 0, 0);
constexpr COLORREF CLR_YELLOW = RGB(255, 255, 0);

constexpr UINT BOX_YES_NO = MB_YESNO | MB_ICONQUESTION;
constexpr UINT BOX_INFO = MB_OK | MB_ICONINFORMATION;
constexpr UINT BOX_YES_NO_CANCEL = MB_YESNOCANCEL | MB_ICONQUESTION;
