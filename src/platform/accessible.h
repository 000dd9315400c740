// What screen readers read of the parts the program draws itself: picture
// buttons without a caption, the toolbar's buttons and the status strip's
// panels, drawn as pixels on the main window's canvas. Everything here is
// kept as plain text; the desktop's accessibility service is told of a
// change only while a screen reader is listening.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

// Whether a screen reader listens now: texts and events only it needs are
// built only then.
bool screenReaderListening();

// A control's name and description as a screen reader reads them, for a
// control whose own caption says nothing (a picture button).
void setAccessibleText(HWND control, std::string_view name, std::string_view description);

// The name and description of a toolbar button.
struct ButtonDescription {
  std::string name;
  std::string description;
};
// Names the toolbar's buttons: source is asked for a button's command id
// each time a screen reader reads that button, so a name that follows the
// program's state (the first button's kind) is always the current one.
void setToolbarDescriptions(HWND toolbar, std::function<ButtonDescription(int command)> source);

// One panel of the status strip on a window's client area: what it is
// ("Message line") and where it is drawn, in client pixels.
struct StatusPanel {
  std::string_view name;
  RECT area;
};
// The status strip's panels, read as a status bar of texts; called again
// when the window's size moves them.
void describeStatusPanels(HWND window, std::span<const StatusPanel> panels);

// How a screen reader hears a panel's new text: not at all (a clock's every
// second), as a change of the live text, or as an alert (a red message).
enum class Announce { Quietly, Politely, Alert };
// The text now shown in panel (its index in describeStatusPanels).
void setStatusPanelText(HWND window, int panel, std::string_view text, Announce how);
