// What the layer's own pieces share. Included only inside src/platform/.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/types.h"

struct WindowRec {
  QWidget* widget = nullptr;
};
struct IconRec {
  QIcon icon;
};
struct FontRec {
  QFont font;
};
struct BitmapRec {
  QImage image;
};

namespace platform::detail {

inline QString qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string u8(const QString& text) { return text.toUtf8().toStdString(); }

QWidget* widgetOf(HWND window);
QWidget* mainWidget();  // nullptr before the main window exists
// The widget that owns boxes for owner; nullptr for no owner.
QWidget* ownerWidget(HWND owner);
// Puts a menu bar on the main window, replacing any earlier one.
void attachMenuBar(HWND window, QMenuBar* bar);

// Throws ProgramExit when a test asked the program to leave.
void checkAbort();

// Real or test clock: waits ms milliseconds while windows keep painting and
// input stays queued. With the instant clock it returns at once.
void waitMs(int ms);

// Calls the program's hook; the layer's senders use it for sent messages.
void callHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Removes the layer's own "&" markers: "&&" becomes "&", "&x" becomes "x".
QString withoutAccessMarks(const QString& text);

// The main window's client-area image that drawing goes to, and the report
// that a part of it changed and must reach the screen.
QImage* canvasOf(HWND window);
void canvasChanged(HWND window, const QRect& area);

// Length in ms of a WAVE file's sound from its header; -1 for a bad header.
int waveLengthMs(const char* data, qsizetype size);

// Releases layer state at the end of a run (windows, timers, queue).
void resetWindows();
void resetMessages();
void resetDrawing();
void resetMenus();

}  // namespace platform::detail
