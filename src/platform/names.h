// The names by which the layer's windows and their parts can be found: the
// layer sets them, the scripted user and the tests look for them.
#pragma once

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

}  // namespace platform::names
