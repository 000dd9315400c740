// The status strip: three sunken panels along the bottom of the client area,
// the message line with its timed texts, date and time, and the two cues.
#include "screen/status.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "core/index_store.h"
#include "core/resets.h"
#include "platform/accessible.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/messages.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "screen/colors.h"
#include "state/app_state.h"

namespace {

constexpr int STRIP_HEIGHT = 19;
constexpr UINT PANEL_TEXT = DT_SINGLELINE | DT_VCENTER;

// What the date and time panels show now, so a clock tick that changes
// nothing draws nothing.
struct ClockShown {
  std::string date;
  int hour = -1, minute = -1, second = -1;
  int width = -1, height = -1;
} clockShown;

void forgetClock() { clockShown = ClockShown{}; }
const bool clockResetRegistered = registerReset(forgetClock);

// About one frame of a display. A progress text drawn and cleared within the
// same frame as the one before it would never be seen: it is traced, not drawn.
constexpr auto PROGRESS_FRAME = std::chrono::milliseconds(16);

// Calls of a walk between two looks at the clock.
constexpr int CALLS_PER_CLOCK_CHECK = 32;

struct MessageLine {
  bool empty = false;  // nothing drawn into it since it was last cleared
  std::optional<std::chrono::steady_clock::time_point> progressDrawn;
  int callsBeforeClock = 0;  // progress calls left before the clock is read again
} messageLine;

const bool lineResetRegistered = registerReset([] { messageLine = MessageLine{}; });

bool offWindow(RECT r) {
  return !app.mainWindow || r.left < 0 || r.top < 0 || r.right < 0 || r.bottom < 0;
}

RECT messageRect() {
  const int w = app.clientWidth, h = app.clientHeight;
  return RECT{7, h - 15, w - 200, h};
}

// A walk traces a text per entry: its fields are made only when the trace
// goes somewhere.
void traceMessage(std::string_view text, COLORREF color, const std::string& ticks, bool seen) {
  if (!platform::tracing()) return;
  platform::trace("message",
                  {std::string(text), platform::colorName(color), ticks, seen ? "seen" : "unseen"});
}

// Draws a text into a panel rectangle; false when the rectangle is off the
// window and nothing was drawn.
bool drawPanelText(std::string_view text, COLORREF color, RECT r, UINT flags) {
  if (offWindow(r)) return false;
  HDC dc = GetDC(app.mainWindow);
  selectFont(dc, app.textFont);
  SetTextColor(dc, color);
  SetBkColor(dc, CLR_LIGHT_GREY);
  DrawText(dc, text, r, flags);
  return true;
}

// The panels in the order a screen reader meets them.
enum Panel { MESSAGE_PANEL, DATE_PANEL, TIME_PANEL };

// A message that stays is spoken, a red one as an alert; the passing texts
// of a walk are only kept for a reader who looks.
void drawMessage(std::string_view text, COLORREF color, const std::string& ticks,
                 Announce how = Announce::Politely) {
  const bool seen = drawPanelText(text, color, messageRect(), PANEL_TEXT);
  if (seen) {
    messageLine.empty = false;
    setStatusPanelText(app.mainWindow, MESSAGE_PANEL, text,
                       how == Announce::Politely && color == CLR_RED ? Announce::Alert : how);
  }
  traceMessage(text, color, ticks, seen);
}

std::string timeText(const platform::LocalTime& now) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return buf;
}

}  // namespace

void showMessage(std::string_view text, COLORREF color, long ticks) {
  drawMessage(text, color, std::to_string(ticks));
  waitTicks(ticks);
  clearMessageLine();
}

void showProgress(std::string_view text) {
  const auto now = std::chrono::steady_clock::now();
  if (messageLine.empty && messageLine.progressDrawn &&
      now - *messageLine.progressDrawn < PROGRESS_FRAME) {
    traceMessage(text, CLR_DARK_RED, "0", !offWindow(messageRect()));
    return;
  }
  messageLine.progressDrawn = now;
  drawMessage(text, CLR_DARK_RED, "0", Announce::Quietly);
  presentAtDisplayRate(app.mainWindow);
  clearMessageLine();
}

void showProgress(std::string_view prefix, std::int32_t number) {
  if (!platform::tracing() && messageLine.empty && messageLine.progressDrawn) {
    // Neither drawn nor traced while the frame lasts. Reading the clock costs
    // more than the rest of such a call, so only every few calls ask it: the
    // next text is drawn a few entries (microseconds) after the frame ends.
    if (--messageLine.callsBeforeClock > 0) return;
    messageLine.callsBeforeClock = CALLS_PER_CLOCK_CHECK;
    if (std::chrono::steady_clock::now() - *messageLine.progressDrawn < PROGRESS_FRAME) return;
  }
  std::string text(prefix);
  text += std::to_string(number);
  showProgress(text);
}

void drawMessageText(std::string_view text, COLORREF color) { drawMessage(text, color, "-"); }

void clearMessageLine() {
  const int w = app.clientWidth, h = app.clientHeight;
  drawPanelFrame(0, h - STRIP_HEIGHT, w - 200, h);
  messageLine.empty = app.mainWindow != nullptr;
  if (app.mainWindow) setStatusPanelText(app.mainWindow, MESSAGE_PANEL, "", Announce::Quietly);
}

void refreshPanels() {
  if (!app.mainWindow) return;
  const RECT client = GetClientRect(app.mainWindow);
  app.clientWidth = static_cast<std::int16_t>(client.right);
  app.clientHeight = static_cast<std::int16_t>(client.bottom);
  const int w = app.clientWidth, h = app.clientHeight;
  drawPanelFrame(0, h - STRIP_HEIGHT, w - 200, h);
  drawPanelFrame(w - 200, h - STRIP_HEIGHT, w - 80, h);
  drawPanelFrame(w - 80, h - STRIP_HEIGHT, w, h);
  const StatusPanel panels[] = {
      {"Message line", RECT{0, h - STRIP_HEIGHT, w - 200, h}},
      {"Date", RECT{w - 200, h - STRIP_HEIGHT, w - 80, h}},
      {"Time", RECT{w - 80, h - STRIP_HEIGHT, w, h}},
  };
  describeStatusPanels(app.mainWindow, panels);
  messageLine.empty = true;
  forgetClock();
}

void drawDateTime() {
  if (!app.mainWindow) return;
  const int w = app.clientWidth, h = app.clientHeight;
  // A tick that changes nothing shown formats nothing.
  const platform::LocalTime now = platform::localNow();
  if (now.hour == clockShown.hour && now.minute == clockShown.minute &&
      now.second == clockShown.second && w == clockShown.width && h == clockShown.height &&
      app.dateText == clockShown.date) {
    return;
  }
  const std::string time = timeText(now);
  drawPanelText(app.dateText, CLR_BLUE, RECT{w - 200, h - 15, w - 80, h}, PANEL_TEXT | DT_CENTER);
  drawPanelText(time, CLR_BLUE, RECT{w - 80, h - 15, w, h}, PANEL_TEXT | DT_CENTER);
  setStatusPanelText(app.mainWindow, DATE_PANEL, app.dateText, Announce::Quietly);
  setStatusPanelText(app.mainWindow, TIME_PANEL, time, Announce::Quietly);
  clockShown = ClockShown{app.dateText, now.hour, now.minute, now.second, w, h};
}

void drawPanelFrame(int x1, int y1, int x2, int y2) {
  if (!app.mainWindow) return;
  HDC dc = GetDC(app.mainWindow);
  selectPen(dc, Pen{PS_SOLID, 1, CLR_LIGHT_GREY});
  selectBrush(dc, Brush{CLR_LIGHT_GREY});
  Rectangle(dc, x1, y1, x2 + 1, y2 + 1);

  // Bottom and right inner edges in white, left and top in grey, then the
  // black top edge: a panel sunk into the strip.
  SetPixel(dc, x1 + 3, y2 - 1, CLR_WHITE);
  selectPen(dc, Pen{PS_SOLID, 1, CLR_WHITE});
  MoveTo(dc, x1 + 3, y2 - 1);
  LineTo(dc, x2 - 3, y2 - 1);
  LineTo(dc, x2 - 3, y1 + 3);

  SetPixel(dc, x1 + 3, y2 - 1, CLR_GREY);
  selectPen(dc, Pen{PS_SOLID, 1, CLR_GREY});
  MoveTo(dc, x1 + 3, y2 - 1);
  LineTo(dc, x1 + 3, y1 + 3);
  LineTo(dc, x2 - 3, y1 + 3);

  selectPen(dc, Pen{PS_SOLID, 1, CLR_BLACK});
  MoveTo(dc, x1, y1);
  LineTo(dc, x2, y1);

  // A frame over the date or time panel empties it: the next tick redraws.
  if (x2 > app.clientWidth - 200) forgetClock();
}

void playCue1() { playWaveResource("WAVE_1"); }
void playCue2() { playWaveResource("WAVE_2"); }

void playWaveResource(std::string_view name) {
  const void* data = lockWaveResource(name);
  if (!data) return;
  sndPlaySound(data, SND_SYNC | SND_NODEFAULT | SND_MEMORY);
  unlockWaveResource(data);
}

void reportNoData() {
  playCue2();
  const std::string_view kind = currentKindWords().capitals;
  showMessage(app.commandName + " - No " + std::string(kind) + " data in Memory!", CLR_RED,
              LONGEST_MESSAGE_TICKS);
}

void reportAborted() {
  playCue2();
  showMessage("Nothing marked or " + app.commandName + " aborted!", CLR_RED, LONG_MESSAGE_TICKS);
}

void clickControl(HWND window, int controlId) {
  HWND control = GetDlgItem(window, controlId);
  if (control) SendMessage(control, WM_LBUTTONDOWN, 0, 0);
  waitTicks(6);
  // Up again without a click: the caller has taken the answer already.
  if (control) SendMessage(control, WM_LBUTTONUP, 0, 0);
}
