// Text on the printed page: the fonts of the old API in the faces this
// desktop has, and a line drawn into its rectangle, each character in its
// cell, clipped to the rectangle.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cstdlib>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/printer.h"
#include "platform/printer_parts.h"

namespace {

using platform::detail::qs;

// The faces Debian ships in place of one this desktop lacks, by the family
// the program asks for. Liberation Mono has Courier New's metrics: every
// character the same advance, so the program's columns line up.
constexpr const char* MODERN_FACE = "Liberation Mono";
constexpr const char* ROMAN_FACE = "Liberation Serif";
constexpr const char* SWISS_FACE = "Liberation Sans";

}  // namespace

namespace platform::detail {

QFont modernFont() {
  QFont font(QString::fromLatin1(MODERN_FACE));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

}  // namespace platform::detail

HFONT CreateFont(int height, int width, int /*escapement*/, int /*orientation*/, int weight,
                 bool italic, bool underline, bool strikeOut, int /*charSet*/, int /*outPrecision*/,
                 int /*clipPrecision*/, int /*quality*/, int pitchAndFamily,
                 std::string_view face) {
  QFont font;
  if (QFontDatabase::families().contains(qs(face), Qt::CaseInsensitive)) {
    font.setFamily(qs(face));
  } else {
    switch (pitchAndFamily & 0xF0) {
      case FF_ROMAN:
        font.setFamily(QString::fromLatin1(ROMAN_FACE));
        break;
      case FF_SWISS:
        font.setFamily(QString::fromLatin1(SWISS_FACE));
        break;
      default:
        font = platform::detail::modernFont();
    }
  }
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(false);
  font.setWeight(weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  // A positive height is the cell's (ascent plus descent), a negative one
  // the characters' own; sizes are device pixels.
  constexpr int PROBE = 1000;
  font.setPixelSize(PROBE);
  const QFontMetricsF probe(font);
  const int cell = std::abs(height);
  const double scale = height > 0 ? cell / probe.height() : cell / probe.ascent();
  font.setPixelSize(std::max(1, static_cast<int>(PROBE * scale)));
  if (width > 0) {
    // The glyphs stretched to the nearest percent of the width asked for;
    // drawing places each character in its own cell of that width.
    const double natural = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
    if (natural > 0) {
      font.setStretch(std::clamp(static_cast<int>(width * 100.0 / natural + 0.5), 1, 4000));
    }
  }
  HFONT made = CreateFont(1, weight, pitchAndFamily, face);
  made->font = font;
  made->cellWidth = std::max(0, width);
  return made;
}

namespace platform::detail {

void drawPrinterText(PrinterJob* job, HFONT font, const QString& text, RECT rect, UINT flags,
                     COLORREF color) {
  if (!job || !job->painter || !job->painter->isActive()) return;
  if (!job->pageOpen) {
    if (!job->writer->newPage()) return;
    job->pageOpen = true;
    ++job->pages;
  }
  QFont shown = font ? font->font : modernFont();
  if (!font) shown.setPixelSize(std::max(1, job->resolution / 6));  // 12 points
  const QFontMetricsF fm(shown);
  const QRawFont raw = QRawFont::fromFont(shown);
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  // Each character in its cell: the font's own advances, or the fixed one.
  QList<QPointF> positions;
  positions.reserve(glyphs.size());
  if (font && font->cellWidth > 0) {
    for (qsizetype i = 0; i < glyphs.size(); ++i) positions.append(QPointF(i * font->cellWidth, 0));
  } else {
    QPointF at;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) {
      positions.append(at);
      at += advance;
    }
  }
  const double width = glyphs.isEmpty()
                           ? 0
                           : (font && font->cellWidth > 0 ? glyphs.size() * font->cellWidth
                                                          : fm.horizontalAdvance(text));
  const double x = (flags & DT_CENTER) ? (rect.left + rect.right - width) / 2.0 : rect.left;
  const double y = (flags & DT_VCENTER) && (flags & DT_SINGLELINE)
                       ? (rect.top + rect.bottom - fm.height()) / 2.0
                       : rect.top;
  // Characters wholly outside the rectangle are left out, not only hidden by
  // the clip, so that the document holds no text the page does not show.
  QList<quint32> shownGlyphs;
  QList<QPointF> shownPositions;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const double start = x + positions[i].x();
    const double end = i + 1 < positions.size()      ? x + positions[i + 1].x()
                       : font && font->cellWidth > 0 ? start + font->cellWidth
                                                     : x + width;
    if (start >= rect.right || end <= rect.left) continue;
    shownGlyphs.append(glyphs[i]);
    shownPositions.append(positions[i]);
  }
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(shownGlyphs);
  run.setPositions(shownPositions);
  QPainter& p = *job->painter;
  p.save();
  p.setClipRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)));
  p.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  p.drawGlyphRun(QPointF(x, y + fm.ascent()), run);
  p.restore();
}

}  // namespace platform::detail
