// The status strip along the bottom of the main window: the message line,
// the date and time panels, the two sound cues and the shared reports.
#pragma once

#include <string_view>

#include "platform/types.h"

// The 10 ms timer that keeps the date and time panels current.
constexpr UINT CLOCK_TIMER_ID = 1;

// How long a message stays, in ticks of 55 ms: a result seen in passing
// (about a second), a refusal or notice to be read (about two), and the
// figures of a report (about three).
constexpr long SHORT_MESSAGE_TICKS = 18;
constexpr long LONG_MESSAGE_TICKS = 35;
constexpr long LONGEST_MESSAGE_TICKS = 54;

void showMessage(std::string_view text, COLORREF color, long ticks);
// A progress text in dark red, shown and cleared at once like showMessage
// for 0 ticks; the screen shows such texts at display rate, and one that
// follows another within a frame is traced but not drawn.
void showProgress(std::string_view text);
void drawMessageText(std::string_view text, COLORREF color);
void clearMessageLine();
void refreshPanels();
void drawDateTime();
void drawPanelFrame(int x1, int y1, int x2, int y2);

void playCue1();
void playCue2();
void playWaveResource(std::string_view name);

// commandName + " - No WEB data in Memory!" (or E-MAIL), in red.
void reportNoData();
// A file choice left empty: "Nothing marked or " + commandName + " aborted!",
// in red after the refusal cue.
void reportAborted();
// Shows a dialog button pressed for 6 ticks, then up again; no click.
void clickControl(HWND window, int controlId);
