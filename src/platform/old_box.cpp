// The box frame's painted icons and labels.
#include "platform/old_box.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace platform::detail {
namespace {

// A speech balloon with one character in it: the question and the
// information icons.
void paintBalloon(QPainter& p, QChar mark) {
  QPainterPath balloon;
  balloon.addEllipse(QRectF(2, 1, 28, 23));
  QPainterPath tail;
  tail.moveTo(9, 20);
  tail.lineTo(6, 31);
  tail.lineTo(17, 23);
  tail.closeSubpath();
  // Merging the two shapes leaves one outline; drawn separately, their edges would cross where the
  // tail enters the ellipse.
  balloon = balloon.united(tail);
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(balloon);
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(18);
  p.setFont(font);
  p.setPen(QColor(0, 0, 200));
  // Centred in the ellipse's rectangle, not the whole icon, so the tail does not pull the
  // character down.
  p.drawText(QRectF(2, 1, 28, 23), Qt::AlignCenter, QString(mark));
}

}  // namespace

// Expects only the icon bits of a style, since the switch compares whole values. A value without a
// case gives a fully transparent pixmap.
QPixmap boxIcon(UINT icon) {
  QPixmap pixmap(ICON_SIZE, ICON_SIZE);
  // A new pixmap's contents are undefined, so it is cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case MB_ICONHAND: {
      p.setPen(QPen(QColor(128, 0, 0), 1));
      p.setBrush(QColor(220, 0, 0));
      // The circle runs from 1.5 to 30.5, which leaves room for its outline inside the 32 pixels.
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(22, 22));
      p.drawLine(QPointF(22, 10), QPointF(10, 22));
      break;
    }
    case MB_ICONQUESTION:
      paintBalloon(p, u'?');
      break;
    case MB_ICONINFORMATION:
      paintBalloon(p, u'i');
      break;
    case MB_ICONEXCLAMATION: {
      const QPointF corners[] = {{16, 2}, {30.5, 29}, {1.5, 29}};
      p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(255, 230, 0));
      p.drawPolygon(corners, 3);
      // The bar and dot are filled without an outline, which would thicken them.
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      p.drawRect(QRectF(14.5, 10, 3, 11));
      p.drawEllipse(QRectF(14.2, 23, 3.6, 3.6));
      break;
    }
    default:
      break;
  }
  return pixmap;
}

QLabel* iconLabel(const QPixmap& pixmap) {
  auto* label = new QLabel;
  label->setObjectName("icon");
  label->setPixmap(pixmap);
  label->setFixedSize(ICON_SIZE, ICON_SIZE);
  return label;
}

QLabel* plainLabel(const QString& text, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  // Without this Qt guesses the format, and a text holding something like <b> could be shown as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  // Long texts wrap instead of making a box wider than a screen.
  if (label->sizeHint().width() > 480) {
    // The width was measured unwrapped: a hint of 700 wraps at a minimum width of 480, while one
    // of 480 or less keeps its natural size.
    label->setWordWrap(true);
    label->setMinimumWidth(480);
  }
  return label;
}

}  // namespace platform::detail
