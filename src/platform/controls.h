// Dialogs built from tables of controls: a fixed-size window with static
// texts, edit fields and buttons at given pixels. Their events arrive in the
// program's queue, so the program's own loops run them:
// - a button click: WM_COMMAND, hwnd the dialog, wParam the id, lParam the
//   button;
// - Alt+letter anywhere in the dialog: WM_SYSCHAR, hwnd the dialog, wParam
//   the character as typed (lower case unless Shift is held);
// - Alt+F4: WM_SYSKEYDOWN, hwnd the dialog, wParam VK_F4;
// - the close box, the system menu's Close, or the desktop asking the window
//   to close: WM_SYSCOMMAND, hwnd the dialog, wParam SC_CLOSE;
// - the right button pressed: WM_RBUTTONDOWN, hwnd the dialog or the control
//   under the mouse, lParam the point (y << 16 | x) in that window;
// - the dialog exposed on screen: WM_PAINT, hwnd the dialog.
// The layer never closes a dialog by itself; DestroyWindow does.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"
#include "platform/window.h"  // DestroyWindow, GetWindowText, GetClientRect

// Window styles.
constexpr UINT WS_OVERLAPPED = 0x00000000;
constexpr UINT WS_POPUP = 0x80000000;
constexpr UINT WS_CHILD = 0x40000000;
constexpr UINT WS_VISIBLE = 0x10000000;
constexpr UINT WS_CLIPCHILDREN = 0x02000000;
constexpr UINT WS_CAPTION = 0x00C00000;
constexpr UINT WS_BORDER = 0x00800000;
constexpr UINT WS_SYSMENU = 0x00080000;
constexpr UINT WS_TABSTOP = 0x00010000;
constexpr UINT DS_MODALFRAME = 0x00000080;
constexpr UINT WS_EX_DLGMODALFRAME = 0x00000001;
// Control styles.
constexpr UINT SS_LEFT = 0x0000;
constexpr UINT SS_CENTER = 0x0001;
constexpr UINT SS_RIGHT = 0x0002;
constexpr UINT ES_LEFT = 0x0000;
constexpr UINT ES_AUTOHSCROLL = 0x0080;
constexpr UINT BS_PUSHBUTTON = 0x0000;
constexpr UINT BS_OWNERDRAW = 0x000B;

enum class ControlKind {
  // Text in the control's font, left, centred or right (SS_*), wrapped at
  // words, "&x" underlines x. Colours: the dialog is asked with
  // WM_CTLCOLORSTATIC (wParam the control's HDC, lParam the control) through
  // the message hook: the hook sets the text and text background colours
  // with SetTextColor / SetBkColor and returns the brush that fills the
  // control. A hook that returns 0 leaves black text on the dialog's colour.
  Static,
  // One line of text, black on white, a thin black frame with WS_BORDER.
  // A character that Windows-1252 cannot hold is refused as it is typed or
  // pasted; the text limit (EM_LIMITTEXT) counts characters and never cuts
  // a text that is there already. The text always scrolls with the caret.
  Edit,
  // The old bitmap button: a raised grey button with a picture by its id
  // (IDOK and IDYES a check, IDCANCEL and IDABORT a cross, IDNO a no-entry
  // sign) over its text, "OK", "Cancel", "Abort", "Yes" or "No" when the
  // table gives none. A dotted frame shows the focus.
  Button,
  // Draws its two bitmaps (setButtonImages) unscaled at its top-left
  // corner: the first while it is up, the second while it is pressed;
  // nothing shows the focus.
  ImageButton,
};

// One row of a dialog's control table. x, y, width and height are pixels of
// the dialog's client area. style: WS_VISIBLE shows it, WS_TABSTOP puts it
// in the Tab order (an edit or button without it still takes the focus on a
// click), WS_BORDER frames an edit, SS_* place a static's text. WS_CHILD,
// ES_AUTOHSCROLL and BS_OWNERDRAW are accepted as the tables write them.
struct ControlDef {
  int id;
  ControlKind kind;
  std::string_view text;  // UTF-8
  int x, y, width, height;
  UINT style;
};

// A top-level dialog without owner, client area width x height, its frame's
// top-left corner at (x, y) in screen pixels (where the desktop draws no
// frame, the client area's corner). Fixed size, no minimize or maximize box;
// a title bar unless style is WS_POPUP without WS_CAPTION; a close box and
// system menu with WS_SYSMENU. font (nullptr: the system font) is given to
// every control, background fills the dialog. Controls are made in table
// order, which is the Tab order. Shown at once with WS_VISIBLE, otherwise
// by ShowWindow. exStyle is accepted as the program writes it.
HWND createDialogWindow(std::string_view title, int x, int y, int width, int height, UINT style,
                        UINT exStyle, HFONT font, COLORREF background,
                        std::span<const ControlDef> controls);

// SW_SHOW / SW_SHOWNORMAL shows a dialog (and makes it the active window) or
// a control, SW_HIDE hides it. Returns whether it was visible before.
bool ShowWindow(HWND window, int command);

// A control of a dialog by its id; nullptr when there is none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);  // 0 for no control
// A control's text, UTF-8; empty when there is no such control.
std::string GetDlgItemText(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, std::string_view utf8);

// Gives a control the keyboard focus, activating its dialog; returns the
// control that had it.
HWND SetFocus(HWND control);
// The control (or the main window, or a dialog) with the keyboard focus, or
// nullptr.
HWND GetFocus();

// The two pictures of an ImageButton; they are copied, so the bitmaps may
// be deleted afterwards.
void setButtonImages(HWND button, HBITMAP up, HBITMAP pressed);

// Messages a control takes through SendMessage:
// - EM_LIMITTEXT (wParam: the most characters an edit takes; 0 the most
//   there can be);
// - WM_SETFONT (wParam: the HFONT);
// - WM_LBUTTONDOWN / WM_LBUTTONUP on a button: shows it pressed or up again,
//   without a click.
