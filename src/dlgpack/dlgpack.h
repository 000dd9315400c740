// The exports of the dialog and utility library that the program calls.
// Texts are NUL-terminated UTF-8.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Draws or updates a progress bar in its own window at (x, y), screen
// coordinates: called with 0, then once per item, then 100, which closes it.
// Unchanged calls cost next to nothing; a percent outside 0..100 is clamped.
void METER(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
           COLORREF frameColor, COLORREF backColor, COLORREF barColor, std::int16_t percent,
           const char* text);

// Non-zero when text is a whole number from minimum to maximum (blanks around
// it and a leading "+" or "-" allowed); otherwise the library tells the user
// so itself and returns 0. nullptr counts as the empty text.
std::int16_t CHK_VALU(std::int32_t minimum, std::int32_t maximum, const char* text);
