// Draws the program's pictures and writes them into the folder named on the
// command line: the toolbar strip BITMAP_1.bmp (20 images of 24 x 24) with
// its double-size BITMAP_1@2x.bmp, the
// item view buttons BITMAP_3.bmp .. BITMAP_10.bmp (64 x 40, pressed and up)
// and the program icon ICON_1.png with its double-size ICON_1@2x.png.
//
// Run with QT_QPA_PLATFORM=offscreen; it needs no display. Letters are drawn
// from the small pixel fonts below rather than from a system font, so the
// output does not depend on the fonts installed and stays sharp at 1:1.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "icon_theme.h"

namespace {

const QColor BACKGROUND(192, 192, 192);
const QColor BLACK(0, 0, 0);
const QColor WHITE(255, 255, 255);
const QColor FRAME_GREY(128, 128, 128);
const QColor DARK_GREY(80, 80, 80);
const QColor PALE(232, 232, 232);
const QColor RED(224, 0, 0);
const QColor DARK_RED(128, 0, 0);
const QColor BLUE(0, 0, 255);
const QColor NAVY(0, 0, 128);
const QColor TEAL(0, 128, 128);
const QColor CYAN(0, 224, 224);
const QColor YELLOW(255, 255, 0);
const QColor SKIN(255, 204, 153);
const QColor BROWN(160, 96, 32);
const QColor TAN(208, 176, 112);
const QColor LIGHT_TAN(236, 212, 160);
const QColor METAL(224, 224, 236);

constexpr int TOOLBAR_IMAGES = 20;
constexpr int TOOLBAR_SIZE = 24;
constexpr int BUTTON_WIDTH = 64;
constexpr int BUTTON_HEIGHT = 40;

// ---- pixel fonts ----------------------------------------------------------

// A glyph is a list of rows, '#' for an inked pixel; all rows of a glyph
// have the same width.
using Glyph = std::vector<std::string_view>;
using PixelFont = std::map<char, Glyph>;

// Capitals, 5 x 7 (I is 3 wide).
const PixelFont CAPITALS = {
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'G', {".###.", "#...#", "#....", "#..##", "#...#", "#...#", ".####"}},
    {'I', {"###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"}},
    {'N', {"#...#", "##..#", "##..#", "#.#.#", "#..##", "#..##", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
};

// Mixed case with a descender, 9 rows (baseline after row 7), for "Help!".
const PixelFont MIXED = {
    {'H', {"#..#", "#..#", "#..#", "####", "#..#", "#..#", "#..#", "....", "...."}},
    {'e', {"....", "....", ".##.", "#..#", "####", "#...", ".###", "....", "...."}},
    {'l', {"#", "#", "#", "#", "#", "#", "#", ".", "."}},
    {'p', {"....", "....", "###.", "#..#", "#..#", "#..#", "###.", "#...", "#..."}},
    {'!', {"#", "#", "#", "#", "#", ".", "#", ".", "."}},
};

// Bold text repeats every inked pixel one column to the right.
int glyphWidth(const Glyph& glyph, bool bold) {
  return static_cast<int>(glyph.front().size()) + (bold ? 1 : 0);
}

int textWidth(const PixelFont& font, std::string_view text, bool bold) {
  int width = 0;
  for (char c : text) width += glyphWidth(font.at(c), bold) + 1;
  return text.empty() ? 0 : width - 1;
}

void drawPixelText(QPainter& p, int x, int y, std::string_view text, const QColor& color,
                   const PixelFont& font = CAPITALS, bool bold = false) {
  for (char c : text) {
    const Glyph& glyph = font.at(c);
    for (int row = 0; row < static_cast<int>(glyph.size()); ++row) {
      for (int col = 0; col < static_cast<int>(glyph[row].size()); ++col) {
        if (glyph[row][col] == '#') p.fillRect(x + col, y + row, bold ? 2 : 1, 1, color);
      }
    }
    x += glyphWidth(glyph, bold) + 1;
  }
}

// Letters one under another, each centred on the column centreX.
void drawPixelColumn(QPainter& p, int centreX, int y, std::string_view text, const QColor& color,
                     bool bold) {
  for (char c : text) {
    const Glyph& glyph = CAPITALS.at(c);
    drawPixelText(p, centreX - glyphWidth(glyph, bold) / 2, y, std::string_view(&c, 1), color,
                  CAPITALS, bold);
    y += static_cast<int>(glyph.size()) + 1;
  }
}

// ---- shape helpers --------------------------------------------------------

// A crisp rectangle: one-pixel outline, filled inside.
void box(QPainter& p, int x, int y, int w, int h, const QColor& fill, const QColor& line = BLACK) {
  p.fillRect(x, y, w, h, line);
  p.fillRect(x + 1, y + 1, w - 2, h - 2, fill);
}

void shape(QPainter& p, const QPainterPath& path, const QColor& fill, const QColor& line = BLACK,
           qreal lineWidth = 1.0) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(line, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(fill);
  p.drawPath(path);
  p.restore();
}

void stroke(QPainter& p, std::initializer_list<QPointF> points, const QColor& color, qreal width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF(QList<QPointF>(points)));
  p.restore();
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(QList<QPointF>(points)));
  path.closeSubpath();
  return path;
}

QPainterPath rounded(qreal x, qreal y, qreal w, qreal h, qreal r) {
  QPainterPath path;
  path.addRoundedRect(QRectF(x, y, w, h), r, r);
  return path;
}

QPainterPath circle(qreal cx, qreal cy, qreal r) {
  QPainterPath path;
  path.addEllipse(QPointF(cx, cy), r, r);
  return path;
}

// An arrow from tail to tip: a shaft of the given width and a triangular
// head headWidth wide and headLength long.
QPainterPath arrow(QPointF tail, QPointF tip, qreal shaftWidth, qreal headWidth, qreal headLength) {
  const QPointF d = tip - tail;
  const qreal length = std::hypot(d.x(), d.y());
  const QPointF u = d / length;
  const QPointF n(-u.y(), u.x());
  const QPointF neck = tip - u * headLength;
  const qreal s = shaftWidth / 2;
  const qreal h = headWidth / 2;
  return polygon(
      {tail + n * s, neck + n * s, neck + n * h, tip, neck - n * h, neck - n * s, tail - n * s});
}

// ---- toolbar pictures (24 x 24, light grey background) --------------------

// A floppy disk with its top-left corner at (x, y), size x size pixels.
void floppy(QPainter& p, int x, int y, int size) {
  box(p, x, y, size, size, QColor(40, 40, 112));
  p.fillRect(x + size - 2, y, 2, 2, BACKGROUND);  // the cut corner
  p.fillRect(x + size - 2, y + 1, 1, 1, BLACK);
  const int shutterW = size / 2 + 1;
  const int shutterX = x + (size - shutterW) / 2;
  box(p, shutterX, y, shutterW, size * 2 / 5, METAL);
  p.fillRect(shutterX + shutterW - 4, y + 2, 2, size * 2 / 5 - 4, DARK_GREY);
  const int labelY = y + size / 2;
  box(p, x + 2, labelY, size - 4, y + size - 1 - labelY, WHITE);
  for (int ly = labelY + 2; ly < y + size - 2; ly += 2) {
    p.fillRect(x + 4, ly, size - 8, 1, QColor(160, 160, 160));
  }
}

void drawTelephoneAndComputer(QPainter& p) {
  // Computer at the back right.
  box(p, 9, 1, 14, 11, PALE);
  p.fillRect(11, 3, 10, 7, NAVY);
  p.fillRect(12, 4, 3, 1, CYAN);
  p.fillRect(12, 6, 6, 1, CYAN);
  p.fillRect(14, 12, 4, 2, DARK_GREY);
  box(p, 10, 13, 13, 4, PALE);
  p.fillRect(12, 15, 9, 1, FRAME_GREY);
  // Telephone in front, left: body, dial and the handset resting on top.
  shape(p, polygon({{3.5, 15.5}, {10.5, 15.5}, {12.5, 22.5}, {1.5, 22.5}}), RED);
  shape(p, circle(7, 19.2, 2.3), WHITE);
  shape(p, circle(7, 19.2, 0.8), BLACK, BLACK, 0.5);
  QPainterPath handset;
  handset.addRoundedRect(QRectF(2.5, 11.5, 9, 2.5), 1.2, 1.2);
  handset = handset.united(rounded(0.5, 11.5, 4, 4.5, 1.6)).united(rounded(9.5, 11.5, 4, 4.5, 1.6));
  shape(p, handset, RED);
}

void drawDiskWithArrow(QPainter& p, bool outward, const QColor& color) {
  floppy(p, 1, 7, 16);
  const QPointF a(11.5, 5.5), b(22.5, 5.5);
  shape(p, outward ? arrow(a, b, 3, 9, 5) : arrow(b, a, 3, 9, 5), color);
}

void drawEye(QPainter& p) {
  QPainterPath lid;
  lid.moveTo(1.5, 12);
  lid.cubicTo(6, 4, 18, 4, 22.5, 12);
  lid.cubicTo(18, 20, 6, 20, 1.5, 12);
  shape(p, lid, WHITE, BLACK, 1.2);
  p.save();
  p.setClipPath(lid);
  shape(p, circle(12, 12, 5), QColor(0, 96, 208), NAVY);
  shape(p, circle(12, 12, 2.2), BLACK, BLACK);
  shape(p, circle(10.3, 10.3, 1.0), WHITE, WHITE, 0.5);
  p.restore();
  // Lashes.
  stroke(p, {{7, 6.5}, {6, 4}}, BLACK, 1);
  stroke(p, {{12, 5.7}, {12, 3}}, BLACK, 1);
  stroke(p, {{17, 6.5}, {18, 4}}, BLACK, 1);
}

void drawTypewriter(QPainter& p) {
  box(p, 7, 1, 10, 10, WHITE);
  for (int y = 3; y <= 7; y += 2) p.fillRect(9, y, 6, 1, FRAME_GREY);
  p.fillRect(3, 9, 18, 3, BLACK);
  p.fillRect(4, 10, 16, 1, DARK_GREY);
  shape(p, polygon({{3.5, 12.5}, {20.5, 12.5}, {22.5, 21.5}, {1.5, 21.5}}), DARK_GREY);
  for (int row = 0; row < 3; ++row) {
    const int y = 14 + row * 2;
    for (int x = 5 - row / 2; x <= 18 + row / 2; x += 2) p.fillRect(x, y, 1, 1, PALE);
  }
  p.fillRect(8, 20, 8, 1, PALE);
  p.fillRect(1, 22, 22, 1, BLACK);
}

void drawFigureOnChequeredFloor(QPainter& p) {
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 6; ++col) {
      p.fillRect(col * 4, 16 + row * 4, 4, 4, (row + col) % 2 ? WHITE : BLACK);
    }
  }
  p.fillRect(0, 23, 24, 1, BLACK);
  // Legs, arms held wide as if measuring, blue body, head.
  stroke(p, {{10.5, 12}, {9.5, 15.5}}, BLACK, 1.6);
  stroke(p, {{13.5, 12}, {14.5, 15.5}}, BLACK, 1.6);
  stroke(p, {{4, 7}, {20, 7}}, SKIN, 1.6);
  p.fillRect(3, 5, 1, 5, RED);
  p.fillRect(20, 5, 1, 5, RED);
  box(p, 9, 6, 6, 7, BLUE, NAVY);
  shape(p, circle(12, 3.2, 2.4), SKIN);
}

void drawLightningBolt(QPainter& p) {
  shape(p,
        polygon({{13.5, 0.5},
                 {4.5, 13.5},
                 {10.5, 13.5},
                 {6.5, 23.5},
                 {19.5, 8.5},
                 {13.5, 8.5},
                 {18.5, 0.5}}),
        YELLOW);
}

// A quill from its nib up to the tip of its feather.
void quill(QPainter& p, QPointF nib, QPointF top) {
  const QPointF d = top - nib;
  const QPointF n = QPointF(-d.y(), d.x()) / std::hypot(d.x(), d.y());
  const QPointF start = nib + d * 0.28;
  QPainterPath vane;
  vane.moveTo(start);
  vane.quadTo(nib + d * 0.58 + n * 9.0, top);
  vane.quadTo(nib + d * 0.62 - n * 6.0, start);
  shape(p, vane, WHITE, DARK_GREY);
  // Barbs slanting back from the shaft, so it reads as a feather.
  p.save();
  p.setClipPath(vane);
  for (qreal f : {0.42, 0.56, 0.70, 0.84}) {
    stroke(p, {nib + d * f, nib + d * (f - 0.10) + n * 5.0}, FRAME_GREY, 0.8);
    stroke(p, {nib + d * f, nib + d * (f - 0.08) - n * 4.0}, FRAME_GREY, 0.8);
  }
  p.restore();
  stroke(p, {nib + d * 0.08, top}, DARK_GREY, 1);
  stroke(p, {nib, nib + d * 0.12}, BLACK, 1.4);
}

void drawHandWithQuill(QPainter& p) {
  quill(p, {3.5, 22.5}, {22.5, 1.5});
  // The sleeve's cuff, then the hand closed round the quill, thumb on top.
  shape(p, rounded(-2.5, 13.5, 8, 8, 1.5), BLUE, NAVY);
  shape(p, rounded(4.5, 12.5, 10, 7, 3).united(rounded(10.5, 10.5, 5, 4, 1.8)), SKIN);
  stroke(p, {{7.5, 15}, {7.5, 18.5}}, BROWN, 0.9);
  stroke(p, {{10, 15}, {10, 18.5}}, BROWN, 0.9);
  stroke(p, {{12.5, 15}, {12.5, 18.5}}, BROWN, 0.9);
}

void drawDiskWithTools(QPainter& p) {
  floppy(p, 0, 0, 16);
  // Wrench, lower right to middle.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(16.5, 16.5);
  p.rotate(45);
  QPainterPath jaw;
  jaw.addRect(QRectF(-7.5, -1.3, 4.5, 2.6));
  const QPainterPath wrench =
      rounded(-1.5, -2, 10, 4, 1.5).united(circle(-3, 0, 3.6)).subtracted(jaw);
  shape(p, wrench, METAL);
  p.restore();
  // Screwdriver crossing it.
  stroke(p, {{21.5, 10.5}, {14.5, 17.5}}, DARK_GREY, 1.6);
  stroke(p, {{14.5, 17.5}, {10, 22}}, BLACK, 4.2);
  stroke(p, {{14.5, 17.5}, {10, 22}}, RED, 2.6);
}

void drawFileDrawers(QPainter& p) {
  box(p, 4, 1, 16, 22, TAN);
  for (int y : {3, 12}) {
    box(p, 6, y, 12, 8, LIGHT_TAN);
    box(p, 9, y + 1, 6, 3, WHITE);
    p.fillRect(10, y + 5, 4, 2, DARK_GREY);
  }
}

void envelope(QPainter& p, int x, int y) {
  box(p, x, y, 14, 9, WHITE);
  stroke(p, {{x + 0.5, y + 0.5}, {x + 7.0, y + 5.0}, {x + 13.5, y + 0.5}}, BLACK, 1);
}

void drawEnvelopesAndArrow(QPainter& p) {
  envelope(p, 1, 1);
  envelope(p, 4, 13);
  shape(p, arrow({20, 1.5}, {20, 22.5}, 3, 8, 6), RED);
}

void drawWrench(QPainter& p) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(12, 12);
  p.rotate(-45);
  QPainterPath cut;
  cut.addRect(QRectF(7, -2.2, 7, 4.4));
  cut.addEllipse(QPointF(-9, 0), 1.2, 1.2);
  shape(p, rounded(-12, -2.5, 18, 5, 2.5).united(circle(7, 0, 5.5)).subtracted(cut), METAL);
  p.restore();
}

void drawComputerInOrbit(QPainter& p) {
  auto orbit = [&p](bool frontOnly) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(12, 12);
    p.rotate(-20);
    if (frontOnly) p.setClipRect(QRectF(-13, 0.5, 26, 8));
    p.setPen(QPen(BLUE, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 11.3, 4.6);
    p.restore();
  };
  orbit(false);
  box(p, 7, 5, 11, 9, PALE);
  p.fillRect(9, 7, 7, 5, NAVY);
  p.fillRect(10, 8, 3, 1, CYAN);
  box(p, 9, 14, 7, 3, PALE);
  orbit(true);
  shape(p, circle(3.5, 17.2, 1.9), YELLOW);
}

void drawDosLetters(QPainter& p) {
  box(p, 0, 4, 24, 16, BLACK, FRAME_GREY);
  drawPixelText(p, 2, 8, "DOS", WHITE, CAPITALS, true);
  p.fillRect(2, 17, 5, 1, WHITE);  // the prompt's cursor
}

void clipboard(QPainter& p) {
  box(p, 2, 2, 14, 21, BROWN);
  box(p, 4, 5, 10, 16, WHITE);
  for (int y = 8; y <= 18; y += 2) p.fillRect(6, y, 6, 1, FRAME_GREY);
  box(p, 6, 0, 6, 5, METAL);
  p.fillRect(8, 1, 2, 1, BLACK);
}

void drawClipboardArrowIn(QPainter& p) {
  clipboard(p);
  shape(p, arrow({23.5, 12.5}, {9.5, 12.5}, 4, 10, 6), RED);
}

void drawClipboardArrowOut(QPainter& p) {
  clipboard(p);
  shape(p, arrow({9.5, 12.5}, {23.5, 12.5}, 4, 10, 6), BLUE);
}

void drawHelpBalloon(QPainter& p) {
  shape(p, rounded(0.5, 1.5, 23, 15, 4).united(polygon({{5, 15}, {3.5, 22.5}, {11, 15}})), WHITE);
  const int width = textWidth(MIXED, "Help!", false);
  drawPixelText(p, (TOOLBAR_SIZE - width) / 2, 4, "Help!", RED, MIXED);
}

void drawFigureWriting(QPainter& p) {
  // A sheet with a few written lines.
  box(p, 10, 12, 13, 11, WHITE);
  for (int y : {14, 16, 18}) p.fillRect(12, y, y == 18 ? 4 : 9, 1, NAVY);
  // The writer: legs, blue body, head, and the arm reaching to the quill.
  stroke(p, {{3.5, 16}, {3.5, 22.5}}, BLACK, 1.8);
  stroke(p, {{6.5, 16}, {6.5, 22.5}}, BLACK, 1.8);
  box(p, 2, 8, 7, 9, BLUE, NAVY);
  shape(p, circle(5.5, 4.2, 2.7), SKIN);
  quill(p, {16.5, 19.5}, {22.5, 1.5});
  stroke(p, {{7.5, 10}, {12, 13.5}, {15, 16}}, BLUE, 2.0);
  shape(p, circle(15.5, 16.5, 1.5), SKIN);
}

void drawExitSign(QPainter& p) {
  box(p, 0, 5, 24, 14, YELLOW);
  p.fillRect(1, 6, 22, 1, WHITE);
  const int width = textWidth(CAPITALS, "EXIT", false);
  drawPixelText(p, (TOOLBAR_SIZE - width + 1) / 2, 8, "EXIT", BLACK);
  p.fillRect(2, 16, 20, 1, DARK_GREY);
}

// The strip at scale 1 (24 x 24 images) or 2 (48 x 48, for screens of
// device pixel ratio 2): the same drawings on the same 24-unit grid, so the
// pixel-aligned parts stay crisp and the curves are smoothed at full size.
QImage makeToolbar(int scale) {
  const std::array<std::function<void(QPainter&)>, TOOLBAR_IMAGES> pictures = {
      drawTelephoneAndComputer,
      [](QPainter& p) { drawDiskWithArrow(p, true, RED); },
      [](QPainter& p) { drawDiskWithArrow(p, false, BLUE); },
      drawEye,
      drawTypewriter,
      drawFigureOnChequeredFloor,
      drawLightningBolt,
      drawHandWithQuill,
      drawDiskWithTools,
      drawFileDrawers,
      drawEnvelopesAndArrow,
      drawWrench,
      drawComputerInOrbit,
      drawDosLetters,
      drawClipboardArrowIn,
      drawClipboardArrowOut,
      drawHelpBalloon,
      drawFigureWriting,
      drawExitSign,
      [](QPainter&) {},  // image 19 stays blank
  };
  QImage image(TOOLBAR_IMAGES * TOOLBAR_SIZE * scale, TOOLBAR_SIZE * scale, QImage::Format_RGB32);
  image.fill(BACKGROUND);
  QPainter p(&image);
  p.scale(scale, scale);
  for (int k = 0; k < TOOLBAR_IMAGES; ++k) {
    p.save();
    p.translate(k * TOOLBAR_SIZE, 0);
    p.setClipRect(0, 0, TOOLBAR_SIZE, TOOLBAR_SIZE);
    pictures[k](p);
    p.restore();
  }
  return image;
}

// ---- item view buttons (64 x 40) -----------------------------------------

enum class ItemButton { Prev, Next, Goto, Exit };

void drawPrev(QPainter& p) {
  shape(p, arrow({45.5, 19.5}, {6.5, 19.5}, 11, 28, 16), BLUE, NAVY);
  drawPixelColumn(p, 53, 5, "PREV", BLACK, true);
}

void drawNext(QPainter& p) {
  drawPixelColumn(p, 11, 5, "NEXT", BLACK, true);
  shape(p, arrow({18.5, 19.5}, {57.5, 19.5}, 11, 28, 16), BLUE, NAVY);
}

void drawGoto(QPainter& p) {
  const int width = textWidth(CAPITALS, "GOTO", true);
  drawPixelText(p, (BUTTON_WIDTH - width + 1) / 2, 4, "GOTO", BLACK, CAPITALS, true);
  shape(p, arrow({32, 13.5}, {32, 35.5}, 10, 26, 12), BLUE, NAVY);
}

void drawExit(QPainter& p) {
  box(p, 17, 3, 30, 25, YELLOW);
  // Running figure: a dark outline under a grey stroke keeps it legible.
  const std::vector<std::vector<QPointF>> limbs = {
      {{32, 11}, {27.5, 18.5}},                // body
      {{31, 12}, {35.5, 15}, {39, 12.5}},      // front arm
      {{31, 12}, {26, 12.5}, {23.5, 16}},      // back arm
      {{27.5, 18.5}, {32, 21}, {32.5, 25.5}},  // front leg
      {{27.5, 18.5}, {24.5, 22.5}, {20, 23}},  // back leg
  };
  for (const QColor& color : {DARK_GREY, FRAME_GREY}) {
    const qreal width = color == DARK_GREY ? 4.2 : 2.4;
    for (const auto& limb : limbs) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(limb.data(), static_cast<int>(limb.size()));
      p.restore();
    }
  }
  shape(p, circle(35, 7.5, 2.6), FRAME_GREY, DARK_GREY);
  const int width = textWidth(CAPITALS, "EXIT", true);
  drawPixelText(p, (BUTTON_WIDTH - width + 1) / 2, 30, "EXIT", BLACK, CAPITALS, true);
}

// Up: white top and left edges, grey bottom and right edges, two pixels
// deep. Pressed: the same picture with the two colours swapped.
QImage makeItemButton(ItemButton button, bool pressed) {
  QImage image(BUTTON_WIDTH, BUTTON_HEIGHT, QImage::Format_RGB32);
  image.fill(BACKGROUND);
  QPainter p(&image);
  const QColor light = pressed ? FRAME_GREY : WHITE;
  const QColor dark = pressed ? WHITE : FRAME_GREY;
  for (int i = 0; i < 2; ++i) {
    p.fillRect(i, i, BUTTON_WIDTH - 2 * i, 1, light);
    p.fillRect(i, i, 1, BUTTON_HEIGHT - 2 * i, light);
    p.fillRect(i, BUTTON_HEIGHT - 1 - i, BUTTON_WIDTH - 2 * i, 1, dark);
    p.fillRect(BUTTON_WIDTH - 1 - i, i, 1, BUTTON_HEIGHT - 2 * i, dark);
  }
  p.setClipRect(2, 2, BUTTON_WIDTH - 4, BUTTON_HEIGHT - 4);
  switch (button) {
    case ItemButton::Prev:
      drawPrev(p);
      break;
    case ItemButton::Next:
      drawNext(p);
      break;
    case ItemButton::Goto:
      drawGoto(p);
      break;
    case ItemButton::Exit:
      drawExit(p);
      break;
  }
  return image;
}

// ---- program icon ---------------------------------------------------------

// A globe with a lined index card in front of it, drawn on a 32 x 32 grid.
void drawIcon(QPainter& p) {
  const QPointF centre(13.5, 13.5);
  const qreal radius = 12.5;
  QRadialGradient sea(centre - QPointF(4, 4), radius * 1.6);
  sea.setColorAt(0.0, QColor(120, 190, 255));
  sea.setColorAt(1.0, QColor(0, 64, 176));
  QPainterPath globe;
  globe.addEllipse(centre, radius, radius);
  p.setPen(Qt::NoPen);
  p.setBrush(sea);
  p.drawPath(globe);

  // The grid is cut to the globe as a shape rather than by a clip, which the
  // SVG writer leaves out.
  QPainterPath grid;
  grid.addEllipse(centre, radius * 0.45, radius);
  grid.moveTo(centre.x(), 0);
  grid.lineTo(centre.x(), 28);
  for (qreal dy : {-6.0, 0.0, 6.0}) {
    grid.moveTo(0, centre.y() + dy);
    grid.lineTo(28, centre.y() + dy);
  }
  QPainterPathStroker stroker;
  stroker.setWidth(1.0);
  p.setBrush(QColor(210, 235, 255));
  p.drawPath(stroker.createStroke(grid).intersected(globe));
  p.setPen(QPen(NAVY, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(globe);

  // Index card with its shadow.
  const QRectF card(13.5, 16.5, 17, 13);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 90));
  p.drawRoundedRect(card.translated(1, 1), 1.5, 1.5);
  p.setPen(QPen(BLACK, 1.0));
  p.setBrush(WHITE);
  p.drawRoundedRect(card, 1.5, 1.5);
  p.setPen(QPen(RED, 1.0));
  p.drawLine(QPointF(14.5, 20.5), QPointF(29.5, 20.5));
  p.setPen(QPen(QColor(64, 96, 224), 1.0));
  for (qreal y : {23.5, 26.5}) p.drawLine(QPointF(15.5, y), QPointF(28.5, y));
}

// The icon at 32 x 32 times scale pixels.
QImage makeIcon(int scale) {
  const int size = 32 * scale;
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.scale(scale, scale);
  drawIcon(p);
  return image;
}

bool save(const QImage& image, const QString& folder, const QString& name, const char* format) {
  const QString path = folder + "/" + name;
  if (!image.save(path, format)) {
    std::fprintf(stderr, "make_bitmaps: cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_bitmaps OUTPUT_FOLDER [ICON_THEME_FOLDER]\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  bool ok = save(makeToolbar(1), folder, "BITMAP_1.bmp", "BMP");
  ok = ok && save(makeToolbar(2), folder, "BITMAP_1@2x.bmp", "BMP");
  // Pressed pictures have the odd numbers, up pictures the even ones.
  const ItemButton order[] = {ItemButton::Exit, ItemButton::Goto, ItemButton::Next,
                              ItemButton::Prev};
  for (int i = 0; i < 4; ++i) {
    ok = ok && save(makeItemButton(order[i], true), folder, QString("BITMAP_%1.bmp").arg(2 * i + 3),
                    "BMP");
    ok = ok && save(makeItemButton(order[i], false), folder,
                    QString("BITMAP_%1.bmp").arg(2 * i + 4), "BMP");
  }
  ok = ok && save(makeIcon(1), folder, "ICON_1.png", "PNG");
  ok = ok && save(makeIcon(2), folder, "ICON_1@2x.png", "PNG");
  // The same icon for the desktop's menus, in the freedesktop theme layout.
  if (argc == 3)
    ok = ok && writeIconTheme(drawIcon, 32, QString::fromLocal8Bit(argv[2]), "linkdex");
  return ok ? 0 : 1;
}
