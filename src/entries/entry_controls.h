// What the entry dialog and the item dialog share: the ids of their item
// number, labels and fields, their font, and the Alt letters of their buttons.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"
#include "screen/dialog_ids.h"

// The controls' font, 13 pixels high; the caller deletes it.
constexpr int DIALOG_FONT_HEIGHT = -13;
inline HFONT createDialogFont() {
  return CreateFont(DIALOG_FONT_HEIGHT, FW_NORMAL, FF_ROMAN | DEFAULT_PITCH, "courier new");
}

// Whether an Alt key's character is the letter lower: Alt with Shift gives
// the capital, and it is the same key.
constexpr bool isLetter(WPARAM character, char lower) {
  return character == static_cast<WPARAM>(lower) ||
         character == static_cast<WPARAM>(lower - 'a' + 'A');
}
