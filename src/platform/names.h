// Object names of the windows and controls that the trace, the scripted user
// and the benchmarks look for, kept in one place so both sides agree.
#pragma once

namespace names {

// The file selector and the name field of Qt's own file dialog inside it.
constexpr const char* FILESELECT = "FILESELECT";
constexpr const char* FILESELECT_NAME_FIELD = "fileNameEdit";

// The list viewer and the scroll area that draws the file's rows.
constexpr const char* LIST = "LIST";
constexpr const char* LIST_VIEW = "listView";
// Properties of the list viewer: the file shown and the caller's line count.
constexpr const char* LIST_FILE_PROPERTY = "file";
constexpr const char* LIST_LINE_COUNT_PROPERTY = "lineCount";

// The string prompt, its hint line, its prompt text and its edit field.
constexpr const char* INPUT_STRING = "INPUT_STRING";
constexpr const char* INPUT_HINT = "inputHint";
constexpr const char* INPUT_PROMPT = "inputPrompt";
constexpr const char* INPUT_FIELD = "inputText";

// Buttons of our dialogs carry the names of the answers they give.
constexpr const char* OK_BUTTON = "IDOK";
constexpr const char* CANCEL_BUTTON = "IDCANCEL";

}  // namespace names
