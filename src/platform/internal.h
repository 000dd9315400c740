// What the layer's own pieces share. Included only inside src/platform/.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/old_face.h"
#include "platform/qt_text.h"
#include "platform/types.h"

struct WindowRec {
  QWidget* widget = nullptr;
  HWND dialog = nullptr;  // the dialog a control belongs to; nullptr for a window
  int id = 0;             // a control's id
};
struct IconRec {
  QIcon icon;
};
struct FontRec {
  QFont font;
  int cellWidth = 0;  // a printer font's fixed advance in device pixels; 0 for its own
};
struct BitmapRec {
  QImage image;
  QImage hiDpi;  // the same pictures at twice the size, when the resources have them
};

namespace platform::detail {

using platform::qs;
using platform::u8;

QWidget* widgetOf(HWND window);
QWidget* mainWidget();  // nullptr before the main window exists
// The widget that is a window's client area (the main window's canvas, or
// the window itself); nullptr for none.
QWidget* clientWidget(HWND window);
// The default handling of a message by a toolbar; false when window is no
// toolbar.
bool toolbarMessage(HWND window, UINT message, LRESULT& result);
// The widget that owns boxes for owner; nullptr for no owner.
QWidget* ownerWidget(HWND owner);
// Puts a menu bar on the main window, replacing any earlier one.
void attachMenuBar(HWND window, QMenuBar* bar);

// Lets the layer's own widgets answer screen readers; safe to call more than once.
void installAccessibility();
// Whether a screen reader listens (Qt's accessibility is active, or the
// seam says so), so that events and texts only it needs are built.
bool readerListening();

// Throws ProgramExit when a test asked the program to leave.
void checkAbort();

// Real or test clock: waits ms milliseconds while windows keep painting and
// input stays queued. With the instant clock it returns at once.
void waitMs(int ms);

// Calls the program's hook and returns its answer; the layer's senders use
// it for sent messages.
LRESULT callHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The default handling of a message by a dialog's control; 0 for any other
// window.
LRESULT controlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog from a control table that is up and was shown last, or nullptr.
HWND activeDialog();
// Records every dialog on screen that the trace has not shown yet.
void traceShownDialogs();
// The control or dialog from a control table that widget belongs to;
// nullptr outside them.
HWND dialogHandleOf(const QWidget* widget);
// Destroys a dialog from a control table; false when window is not one.
bool destroyDialog(HWND window);
// Starts watching the application's input: mouse buttons held, and the keys
// and right button of dialogs. Safe to call more than once.
void watchInput();
// Something was drawn on window: its short timers tick once more soon, as
// their next tick may draw over it.
void windowDrawn(HWND window);
// The milliseconds a running timer was last started for; -1 for none, or
// under manual timers.
int timerArmedMs(HWND window, UINT id);
// Presses and releases seen (button: Qt::MouseButton bits).
void noteMouseButton(unsigned button, bool down);
// Drops what the queue, the timers and the drawing keep for a window that
// is going away.
void forgetWindow(HWND window);
void forgetContext(HWND window);

// The colours a drawing context holds, and setting them back to the
// defaults of a fresh one.
COLORREF textColorOf(HDC dc);
COLORREF bkColorOf(HDC dc);
void resetColors(HDC dc);
// A brush's colour; false for something that is no brush.
bool brushColor(HBRUSH brush, COLORREF& color);

using look::Glyph;
using look::GLYPH_SIZE;
using look::glyphPixmap;

// Removes the layer's own "&" markers: "&&" becomes "&", "&x" becomes "x".
QString withoutAccessMarks(const QString& text);

// The main window's client-area image that drawing goes to, and the report
// that a part of it changed and must reach the screen.
QImage* canvasOf(HWND window);
void canvasChanged(HWND window, const QRect& area);

// Length in ms of a WAVE file's sound from its header; -1 for a bad header.
int waveLengthMs(const char* data, qsizetype size);

// Printer device contexts: a context drawing into a print job, the job
// behind a context (nullptr for a window's), and text drawn into a job.
struct PrinterJob;
HDC newPrinterContext(PrinterJob* job);
void deletePrinterContext(HDC dc);
PrinterJob* printerJobOf(HDC dc);
void drawPrinterText(PrinterJob* job, HFONT font, const QString& text, RECT rect, UINT flags,
                     COLORREF color);

// Releases layer state at the end of a run (windows, timers, queue).
void resetWindows();
void resetMessages();
void resetDrawing();
void resetMenus();
void resetDialogs();

}  // namespace platform::detail
