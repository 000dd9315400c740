// Drawing into the main window's client-area image with the old platform's
// rules: exact pixels for lines and rectangles, opaque text in a rectangle.
#include "platform/gdi.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <map>
#include <memory>
#include <set>

#include "platform/internal.h"
#include "platform/testing.h"

// The bitmaps, sounds and icon are compiled into this static library; a
// static library's resources register only when something asks for them.
static int registerResources() {
  // Q_INIT_RESOURCE declares a function of its own, so Qt requires it to stand outside any
  // namespace; moved into the anonymous one below, it would not link.
  Q_INIT_RESOURCE(linkdex);
  return 0;
}
// The variable exists only for its initializer, which runs the registration while this file's
// statics are set up.
static const int resourcesRegistered = registerResources();

struct BrushRec {
  COLORREF color;
};

struct DcRec {
  HWND window = nullptr;
  platform::detail::PrinterJob* printer = nullptr;  // set for a printer's context
  Pen pen;
  // Written out because Brush's own default colour is 0, which would make a fresh context fill
  // with black.
  Brush brush{RGB(255, 255, 255)};
  HFONT font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  POINT position;
};

namespace {

using platform::detail::qs;

// Each window's record, made by GetDC on first use. The map owns it, so an HDC stays valid until
// forgetContext or resetDrawing.
std::map<HWND, std::unique_ptr<DcRec>> contexts;
// Keyed by the record's own address, so printerJobOf can test a handle for membership before it
// reads through it.
std::map<DcRec*, std::unique_ptr<DcRec>> printerContexts;
CursorShape cursor = CursorShape::Arrow;

// Every font, bitmap and icon still alive, so a run that ends without the
// program's own clean-up leaves nothing behind.
std::set<FontRec*> liveFonts;
std::set<BitmapRec*> liveBitmaps;
std::set<IconRec*> liveIcons;

QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Looked up anew for each drawing call and never kept; callers must handle nullptr.
QImage* imageOf(HDC dc) { return dc ? platform::detail::canvasOf(dc->window) : nullptr; }

// Clips to the image point by point, so LineTo and Rectangle may be given coordinates partly or
// wholly outside it.
void plot(QImage* image, int x, int y, QRgb color) {
  if (x >= 0 && y >= 0 && x < image->width() && y < image->height()) {
    image->setPixel(x, y, color);
  }
}

QFont fontOf(HDC dc) { return dc->font ? dc->font->font : QApplication::font(); }

}  // namespace

// Later calls return the same record, with the pen, colours, font and position that earlier
// callers left in it.
HDC GetDC(HWND window) {
  auto& slot = contexts[window];
  if (!slot) {
    slot = std::make_unique<DcRec>();
    slot->window = window;
  }
  return slot.get();
}

void selectPen(HDC dc, Pen pen) { dc->pen = pen; }
void selectBrush(HDC dc, Brush brush) { dc->brush = brush; }
// Keeps only the pointer; DeleteObject has to clear it from the contexts when the font goes.
void selectFont(HDC dc, HFONT font) { dc->font = font; }
void SetTextColor(HDC dc, COLORREF color) { dc->textColor = color; }
void SetBkColor(HDC dc, COLORREF color) { dc->bkColor = color; }

void SetPixel(HDC dc, int x, int y, COLORREF color) {
  QImage* image = imageOf(dc);
  if (!image) return;
  plot(image, x, y, rgbOf(color));
  platform::detail::canvasChanged(dc->window, QRect(x, y, 1, 1));
}

void MoveTo(HDC dc, int x, int y) { dc->position = POINT{x, y}; }

void LineTo(HDC dc, int x, int y) {
  QImage* image = imageOf(dc);
  const POINT from = dc->position;
  // Moved before the image test, so the position advances even when there is nothing to draw on.
  dc->position = POINT{x, y};
  if (!image) return;
  // Bresenham from the current position; the end point itself stays unpainted.
  const QRgb color = rgbOf(dc->pen.color);
  int x0 = from.x, y0 = from.y;
  // dy is held negative so that one error term serves both axes. From (0,0) to (3,1), dx is 3, dy
  // is -1 and err starts at 2; the loop paints (0,0), (1,0) and (2,1), then stops on reaching
  // (3,1).
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    plot(image, x0, y0, color);
    // Both tests need the error as it was before this step; reading err again after the first
    // branch changed it would bend the line.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  // A QRect built from two points includes both, and min and max put the corners in order for
  // lines drawn leftward or upward.
  platform::detail::canvasChanged(dc->window,
                                  QRect(QPoint(std::min(from.x, x), std::min(from.y, y)),
                                        QPoint(std::max(from.x, x), std::max(from.y, y))));
}

void Rectangle(HDC dc, int left, int top, int right, int bottom) {
  QImage* image = imageOf(dc);
  if (!image || right <= left || bottom <= top) return;
  // The right and bottom edges are excluded, but QRect's second corner is included, hence the -1.
  // Rectangle(0, 0, 3, 3) covers 0 to 2 each way: eight outline pixels around one brush pixel.
  const QRect area(QPoint(left, top), QPoint(right - 1, bottom - 1));
  QPainter p(image);
  // The fill covers the outline's pixels too, so it must come before the pen's loops.
  p.fillRect(area, QColor(rgbOf(dc->brush.color)));
  // Only the pen's colour is used here; the outline is one pixel thick whatever its style and
  // width.
  const QRgb pen = rgbOf(dc->pen.color);
  for (int x = left; x < right; ++x) {
    plot(image, x, top, pen);
    plot(image, x, bottom - 1, pen);
  }
  for (int y = top; y < bottom; ++y) {
    plot(image, left, y, pen);
    plot(image, right - 1, y, pen);
  }
  platform::detail::canvasChanged(dc->window, area);
}

void DrawText(HDC dc, std::string_view utf8, RECT rect, UINT flags) {
  // A printer's context is handed on whole: the job does its own layout, and the font may be
  // nullptr.
  if (dc && dc->printer) {
    platform::detail::drawPrinterText(dc->printer, dc->font, qs(utf8), rect, flags, dc->textColor);
    return;
  }
  QImage* image = imageOf(dc);
  if (!image) return;
  const QFont font = fontOf(dc);
  const QFontMetrics fm(font);
  const QString text = qs(utf8);
  const QRect box(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  const int width = fm.horizontalAdvance(text);
  const int height = fm.height();
  // With left 10, right 110 and a text 40 wide, x is 40, leaving 30 on each side. A text wider
  // than the rectangle starts left of it and loses both ends to the clip.
  const int x = (flags & DT_CENTER) ? (rect.left + rect.right - width) / 2 : rect.left;
  // Vertical centring takes both flags; DT_VCENTER alone leaves the text at the top.
  const int y = (flags & DT_VCENTER) && (flags & DT_SINGLELINE)
                    ? (rect.top + rect.bottom - height) / 2
                    : rect.top;
  QPainter p(image);
  // Set before the fill and the text, as either may reach beyond the rectangle.
  p.setClipRect(box);
  // Only the text's own extent gets the background colour; the rest of the rectangle keeps its
  // pixels.
  p.fillRect(QRect(x, y, width, height), QColor(rgbOf(dc->bkColor)));
  p.setFont(font);
  p.setPen(QColor(rgbOf(dc->textColor)));
  // drawText takes the baseline's left end, not the top corner, so the ascent is added.
  p.drawText(QPoint(x, y + fm.ascent()), text);
  platform::detail::canvasChanged(dc->window, box);
}

COLORREF GetPixel(HDC dc, int x, int y) {
  QImage* image = imageOf(dc);
  // 0xFFFFFFFF is the answer when there is no image or the point lies outside it.
  if (!image || !image->valid(x, y)) return 0xFFFFFFFF;
  const QRgb c = image->pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

HFONT CreateFont(int height, int weight, int pitchAndFamily, std::string_view face) {
  QFont font(qs(face));
  const QString lower = qs(face).toLower();
  // The face name is tested before the family bits, so a Courier face gets the typewriter hint
  // even with FF_ROMAN. The hint guides Qt's choice when the face itself is not installed.
  if (lower.contains(QStringLiteral("courier"))) {
    font.setStyleHint(QFont::TypeWriter);
  } else if ((pitchAndFamily & 0xF0) == FF_ROMAN) {
    font.setStyleHint(QFont::Serif);
  } else {
    font.setStyleHint(QFont::SansSerif);
  }
  font.setWeight(weight >= FW_BOLD ? QFont::Bold : QFont::Normal);
  if (height < 0) {
    // The characters' height is the font's pixel size.
    font.setPixelSize(-height);
  } else {
    // The cell's: ascent plus descent, the largest size that fits.
    int pixels = std::max(1, height);
    // Starts at the cell height and shrinks a pixel at a time until ascent plus descent fit. A
    // height of 0 gives one pixel, where the loop cannot run.
    font.setPixelSize(pixels);
    while (pixels > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--pixels);
  }
  auto* rec = new FontRec;
  rec->font = font;
  liveFonts.insert(rec);
  return rec;
}

void DeleteObject(HFONT font) {
  // A context still holding the font falls back to nullptr, which fontOf reads as the
  // application's font; otherwise the next DrawText would use freed memory.
  for (auto& [w, dc] : contexts) {
    if (dc->font == font) dc->font = nullptr;
  }
  for (auto& [key, dc] : printerContexts) {
    if (dc->font == font) dc->font = nullptr;
  }
  liveFonts.erase(font);
  delete font;
}

HBITMAP LoadBitmap(std::string_view resourceName) {
  QImage image(QStringLiteral(":/resources/") + qs(resourceName) + QStringLiteral(".bmp"));
  if (image.isNull()) return nullptr;
  auto* rec = new BitmapRec{image, QImage()};
  // A double-size companion, for screens of device pixel ratio 2.
  const QImage big(QStringLiteral(":/resources/") + qs(resourceName) + QStringLiteral("@2x.bmp"));
  // A missing companion has an empty size and fails this test, as does one of the wrong size, and
  // hiDpi stays null. A 32 by 16 bitmap needs one of 64 by 32.
  if (big.size() == image.size() * 2) rec->hiDpi = big;
  liveBitmaps.insert(rec);
  return rec;
}

void DeleteObject(HBITMAP bitmap) {
  liveBitmaps.erase(bitmap);
  delete bitmap;
}

namespace {
// Indexed directly by the stock number, so the order must follow the constants from WHITE_BRUSH to
// BLACK_BRUSH.
BrushRec stockBrushes[] = {{RGB(255, 255, 255)},
                           {RGB(192, 192, 192)},
                           {RGB(128, 128, 128)},
                           {RGB(64, 64, 64)},
                           {RGB(0, 0, 0)}};
}  // namespace

HBRUSH GetStockObject(int brush) {
  if (brush < WHITE_BRUSH || brush > BLACK_BRUSH) return nullptr;
  return &stockBrushes[brush];
}

HICON LoadIcon(std::string_view resourceName) {
  const QString base = QStringLiteral(":/resources/") + qs(resourceName);
  QIcon icon;
  for (const QString& file : {base + QStringLiteral(".png"), base + QStringLiteral("@2x.png")}) {
    // Either file alone is enough; when neither exists the icon is still null and the load fails.
    if (QFile::exists(file)) icon.addFile(file);
  }
  if (icon.isNull()) return nullptr;
  auto* rec = new IconRec{icon};
  liveIcons.insert(rec);
  return rec;
}

void DestroyIcon(HICON icon) {
  liveIcons.erase(icon);
  delete icon;
}

void SetCursor(CursorShape shape) {
  // Qt stacks override cursors, so repeating a shape must not push another one.
  if (shape == cursor) return;
  cursor = shape;
  // Going back to the arrow empties Qt's whole stack of override cursors, not just the one pushed
  // here.
  if (shape == CursorShape::Hourglass) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  }
  platform::trace("cursor", {shape == CursorShape::Hourglass ? "hourglass" : "arrow"});
}

namespace platform::detail {

void forgetContext(HWND window) { contexts.erase(window); }

HDC newPrinterContext(PrinterJob* job) {
  auto dc = std::make_unique<DcRec>();
  dc->printer = job;
  // Taken before the move below, which leaves dc empty.
  HDC handle = dc.get();
  printerContexts[handle] = std::move(dc);
  return handle;
}
void deletePrinterContext(HDC dc) { printerContexts.erase(dc); }
PrinterJob* printerJobOf(HDC dc) {
  return dc && printerContexts.count(dc) != 0 ? dc->printer : nullptr;
}

COLORREF textColorOf(HDC dc) { return dc->textColor; }
COLORREF bkColorOf(HDC dc) { return dc->bkColor; }
void resetColors(HDC dc) {
  // Takes the defaults from a new record, so they are written in one place. Pen, brush, font and
  // position stay as they are.
  const DcRec fresh;
  dc->textColor = fresh.textColor;
  dc->bkColor = fresh.bkColor;
}

bool brushColor(HBRUSH brush, COLORREF& color) {
  for (const BrushRec& stock : stockBrushes) {
    // Compares addresses and never reads through brush; for anything but a stock brush, color is
    // left untouched.
    if (brush == &stock) {
      color = stock.color;
      return true;
    }
  }
  return false;
}

void resetDrawing() {
  // Contexts go before the fonts they point to. The records are deleted directly, because
  // DeleteObject would erase from the sets while they are being walked.
  contexts.clear();
  printerContexts.clear();
  for (FontRec* f : liveFonts) delete f;
  for (BitmapRec* b : liveBitmaps) delete b;
  for (IconRec* i : liveIcons) delete i;
  liveFonts.clear();
  liveBitmaps.clear();
  liveIcons.clear();
  cursor = CursorShape::Arrow;
}
}  // namespace platform::detail
