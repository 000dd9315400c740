// The old look of the library's dialogs and their placement.
#include "dlgpack/look.h"

#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QWindow>
#include <algorithm>

#include "platform/app.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace dlgpack {
namespace {

// Used for both the pixmap and the button's icon size; the points drawn below are laid out for a
// square of 18.
constexpr int GLYPH_SIZE = 18;

// A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
QPixmap blankGlyph() {
  QPixmap pixmap(GLYPH_SIZE, GLYPH_SIZE);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

// Changes two roles in a copy of the widget's palette and leaves the others. Without the automatic
// fill, a child widget would not paint its Window colour.
void paintOldFace(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, FACE_GREY);
  palette.setColor(QPalette::Button, FACE_GREY);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QIcon checkGlyph() {
  QPixmap pixmap = blankGlyph();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 150, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(7.5, 14), QPointF(15, 3.5)}));
  return QIcon(pixmap);
}

QIcon crossGlyph() {
  QPixmap pixmap = blankGlyph();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(210, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(4, 4), QPointF(14, 14));
  p.drawLine(QPointF(14, 4), QPointF(4, 14));
  return QIcon(pixmap);
}

// A given text wins over the standard label, while ok still picks the glyph and object name. The
// button has no parent, so the caller must give it one or delete it.
QPushButton* oldButton(bool ok, const QString& text) {
  const QString label = !text.isEmpty() ? text
                        : ok            ? QStringLiteral("OK")
                                        : QStringLiteral("Cancel");
  auto* button = new QPushButton(ok ? checkGlyph() : crossGlyph(), label);
  button->setObjectName(ok ? platform::names::OK_BUTTON : platform::names::CANCEL_BUTTON);
  button->setIconSize(QSize(GLYPH_SIZE, GLYPH_SIZE));
  button->setMinimumSize(88, 30);
  return button;
}

// The client area in screen coordinates, or an empty rectangle when there is no main window.
QRect mainWindowArea() {
  HWND main = mainWindowHandle();
  if (main == nullptr) return {};
  const RECT client = GetClientRect(main);
  const POINT corner = ClientToScreen(main, POINT{0, 0});
  return QRect(corner.x, corner.y, client.right - client.left, client.bottom - client.top);
}

// The outer max wins: a window of 1200 on a desktop of 1000 starts at 0, not at -200.
int centredLeft(int width) {
  const QRect main = mainWindowArea();
  const int centre = main.isEmpty() ? desktopWidth() / 2 : main.center().x();
  const int left = centre - width / 2;
  return std::max(0, std::min(left, desktopWidth() - width));
}

// frame includes the window's borders. They are known only once a native window exists, so it is
// first given the full size, then reduced: 400 wide with borders of 4 leaves 392.
void placeWindow(QWidget* window, const QRect& frame) {
  window->move(frame.topLeft());
  window->resize(frame.size());
  const QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
  if (!m.isNull()) {
    window->resize(std::max(1, frame.width() - m.left() - m.right()),
                   std::max(1, frame.height() - m.top() - m.bottom()));
  }
}

void endOfModal() {
  if (platform::abortRequested()) platform::exitProgram(-1);
}

}  // namespace dlgpack
