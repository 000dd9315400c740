// The names by which the layer's and the dialog library's windows and their
// parts can be found: the code sets them, the scripted user, the trace and
// the tests look for them.
#pragma once

#include "platform/types.h"

namespace platform::names {

// Object names.
inline constexpr const char* MESSAGE_BOX = "BWCCMessageBox";
inline constexpr const char* ABOUT_BOX = "ShellAbout";
inline constexpr const char* CLIENT_AREA = "clientArea";
inline constexpr const char* CONTROL_DIALOG = "controlDialog";  // a dialog from a control table

// Property names.
inline constexpr const char* CAPTION = "caption";       // a message box's caption
inline constexpr const char* TEXT = "text";             // a message box's text as shown
inline constexpr const char* LINKDEX_ID = "linkdexId";  // a menu item's command id
inline constexpr const char* POPUP_ID = "linkdexPopupId";
inline constexpr const char* CONTROL_ID = "controlId";  // a dialog control's id

// The file selector and the name field of Qt's own file dialog inside it.
inline constexpr const char* FILESELECT = "FILESELECT";
inline constexpr const char* FILESELECT_NAME_FIELD = "fileNameEdit";

// The list viewer and the scroll area that draws the file's rows.
inline constexpr const char* LIST = "LIST";
inline constexpr const char* LIST_VIEW = "listView";
// Properties of the list viewer: the file shown and the caller's line count.
inline constexpr const char* LIST_FILE_PROPERTY = "file";
inline constexpr const char* LIST_LINE_COUNT_PROPERTY = "lineCount";

// The string prompt, its hint line, its prompt text and its edit field.
inline constexpr const char* INPUT_STRING = "INPUT_STRING";
inline constexpr const char* INPUT_HINT = "inputHint";
inline constexpr const char* INPUT_PROMPT = "inputPrompt";
inline constexpr const char* INPUT_FIELD = "inputText";

// The six disk utilities, and the parts of their dialogs: the line naming
// the folder, the file or volume list, the name and target folder fields and
// the move switch of COPY.
inline constexpr const char* FREE = "FREE";
inline constexpr const char* COPY = "COPY";
inline constexpr const char* KILL = "KILL";
inline constexpr const char* RENAME = "RENAME";
inline constexpr const char* MAKE = "MAKE";
inline constexpr const char* DIR = "DIR";
inline constexpr const char* UTILITY_FOLDER = "utilityFolder";
inline constexpr const char* UTILITY_LIST = "utilityList";
inline constexpr const char* UTILITY_NAME = "utilityName";
inline constexpr const char* UTILITY_TARGET = "utilityTarget";
inline constexpr const char* UTILITY_MOVE = "utilityMove";

// Buttons of our dialogs carry the names of the answers they give.
inline constexpr const char* OK_BUTTON = "IDOK";
inline constexpr const char* CANCEL_BUTTON = "IDCANCEL";

// The standard answers: the id, the name under which the trace writes it and
// its button is found, and the label a button of that id shows by default.
struct StandardAnswer {
  int id;
  const char* name;
  const char* label;
};
inline constexpr StandardAnswer STANDARD_ANSWERS[] = {
    {IDOK, "IDOK", "OK"},          {IDCANCEL, "IDCANCEL", "Cancel"},
    {IDABORT, "IDABORT", "Abort"}, {IDYES, "IDYES", "Yes"},
    {IDNO, "IDNO", "No"},
};
// The answer of id, or nullptr for any other id.
constexpr const StandardAnswer* standardAnswer(int id) {
  for (const StandardAnswer& a : STANDARD_ANSWERS) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

}  // namespace platform::names
