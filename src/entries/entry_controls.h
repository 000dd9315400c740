// What the entry dialog and the item dialog share: the ids of their item
// number, labels and fields, their font, and the Alt letters of their buttons.
#pragma once

#include "platform/gdi.h"
#include "platform/types.h"

constexpr int ITEM_NUMBER_ID = 1000;
constexpr int NAME_LABEL_ID = 1001;
constexpr int ADDRESS_LABEL_ID = 1002;
constexpr int WHAT_LABEL_ID = 1003;
constexpr int NAME_FIELD_ID = 1004;
constexpr int ADDRESS_FIELD_ID = 1005;
constexpr int WHAT_FIELD_ID = 1006;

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
