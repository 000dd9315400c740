// The old grey face and the bitmap buttons' glyphs, drawn for the layer's
// boxes and the dialog library's dialogs.
#include "platform/old_face.h"

#include <QPainter>
#include <QPalette>

namespace platform::look {

// Starts from the widget's own palette, so the other colours stay as they were. Children inherit
// the greys unless they set these colours themselves.
void paintOldFace(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, FACE_GREY);
  palette.setColor(QPalette::Button, FACE_GREY);
  widget->setPalette(palette);
  // A child widget paints no background of its own by default, so the grey would not show there
  // without this.
  widget->setAutoFillBackground(true);
}

QPixmap glyphPixmap(Glyph glyph) {
  QPixmap pixmap(GLYPH_SIZE, GLYPH_SIZE);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case Glyph::Check:
      p.setPen(QPen(QColor(0, 150, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(7.5, 14), QPointF(15, 3.5)}));
      break;
    case Glyph::NoEntry:
      p.setPen(QPen(QColor(210, 0, 0), 2.5));
      p.setBrush(Qt::NoBrush);
      // The ring spans 2.5 to 15.5; half of the 2.5 pen on each side makes that 1.25 to 16.75,
      // inside the 18 pixels.
      p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
      p.drawLine(QPointF(5, 13), QPointF(13, 5));
      break;
    case Glyph::Cross:
      p.setPen(QPen(QColor(210, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(14, 14));
      p.drawLine(QPointF(14, 4), QPointF(4, 14));
      break;
  }
  return pixmap;
}

}  // namespace platform::look
