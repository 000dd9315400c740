// Pixels of the client-area canvas: the old drawing rules for lines,
// rectangles and text in a rectangle, and the status strip's sunken panels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF RED = RGB(255, 0, 0);
constexpr COLORREF BLUE = RGB(0, 0, 255);
constexpr COLORREF YELLOW = RGB(255, 255, 0);
constexpr COLORREF BLACK = RGB(0, 0, 0);

// Gives each test a real window with an all-white canvas. White stands for "not painted" in these
// tests, and the global app is saved and put back around them.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
    savedApp = app;
    window = createMainWindow("Canvas test", 0, 0, 1024, 300);
    // The window has to be on screen before its client size is read and its canvas is drawn on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(window)));
    client = GetClientRect(window);
    // The tests draw at fixed coordinates; on a very small client area these would fall off the
    // canvas, where GetPixel returns no colour.
    ASSERT_GT(client.right, 200);
    ASSERT_GT(client.bottom, 100);
    dc = GetDC(window);
    clearToWhite();
  }
  void TearDown() override {
    // Put back before the windows are reset, so that app no longer holds the handle of this test's
    // window when that window goes.
    app = savedApp;
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
    platform::resetSeams();
  }

  // Rectangle draws its outline with the pen and its inside with the brush, so both have to be
  // white. They stay selected afterwards; a test that draws shapes selects its own.
  void clearToWhite() {
    selectPen(dc, Pen{PS_SOLID, 1, WHITE});
    selectBrush(dc, Brush{WHITE});
    Rectangle(dc, 0, 0, client.right, client.bottom);
  }
  // The bounding box of every pixel that is not white inside area.
  RECT paintedIn(RECT area) const {
    // Starts as an inverted box that the first painted pixel turns into a real one. If nothing is
    // painted it stays inverted, with right equal to area.left. Right and bottom are one past the
    // last painted pixel: a single pixel at (12, 5) gives {12, 5, 13, 6}.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (GetPixel(dc, x, y) == WHITE) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box;
  }

  AppState savedApp;
  HWND window = nullptr;
  HDC dc = nullptr;
  RECT client;
};

TEST_F(CanvasTest, LinesLeaveTheirEndPointUnpainted) {
  struct Case {
    const char* name;
    POINT from, to;
    POINT painted[2];  // two points on the line
  };
  // The second painted point is the last one before the end. Going right from 10 to 20 that is 19,
  // and going left from 40 to 30 it is 31, so the rule follows the direction of drawing and not
  // the larger coordinate.
  const Case cases[] = {
      {"right", {10, 10}, {20, 10}, {{10, 10}, {19, 10}}},
      {"left", {40, 12}, {30, 12}, {{40, 12}, {31, 12}}},
      {"down", {50, 10}, {50, 20}, {{50, 10}, {50, 19}}},
      {"up", {60, 30}, {60, 20}, {{60, 30}, {60, 21}}},
      {"diagonal", {70, 10}, {75, 15}, {{70, 10}, {74, 14}}},
  };
  selectPen(dc, Pen{PS_SOLID, 1, RED});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTo(dc, c.from.x, c.from.y);
    LineTo(dc, c.to.x, c.to.y);
    for (POINT p : c.painted) EXPECT_EQ(GetPixel(dc, p.x, p.y), RED) << p.x << "," << p.y;
    EXPECT_EQ(GetPixel(dc, c.to.x, c.to.y), WHITE);
  }
  // A run of LineTo calls joins up: each line paints the end point the
  // one before it left out.
  MoveTo(dc, 100, 50);
  // LineTo leaves the current position at its end point, which is why the next call needs no
  // MoveTo and starts on the corner (110, 50).
  LineTo(dc, 110, 50);
  LineTo(dc, 110, 60);
  EXPECT_EQ(GetPixel(dc, 110, 50), RED);
  EXPECT_EQ(GetPixel(dc, 110, 60), WHITE);
  // A line of no length paints nothing.
  MoveTo(dc, 120, 50);
  LineTo(dc, 120, 50);
  EXPECT_EQ(GetPixel(dc, 120, 50), WHITE);
}

TEST_F(CanvasTest, RectangleExcludesRightAndBottom) {
  selectPen(dc, Pen{PS_SOLID, 1, RED});
  selectBrush(dc, Brush{BLUE});
  // Covers columns 10 to 29 and rows 20 to 34. The red outline takes the outermost of them, which
  // leaves columns 11 to 28 and rows 21 to 33 for the blue fill.
  Rectangle(dc, 10, 20, 30, 35);
  struct Case {
    int x, y;
    COLORREF color;
  };
  const Case cases[] = {
      {10, 20, RED},   {29, 20, RED},   {10, 34, RED},  {29, 34, RED},
      {20, 20, RED},   {10, 27, RED},   {29, 27, RED},  {20, 34, RED},
      {11, 21, BLUE},  {28, 33, BLUE},  {20, 27, BLUE}, {30, 27, WHITE},
      {20, 35, WHITE}, {30, 35, WHITE}, {9, 20, WHITE}, {10, 19, WHITE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPixel(dc, c.x, c.y), c.color) << c.x << "," << c.y;
  }
  // An empty or inverted rectangle draws nothing.
  Rectangle(dc, 50, 50, 50, 60);
  Rectangle(dc, 70, 60, 60, 50);
  // paintedIn returns its untouched starting box when it finds nothing, so a right side equal to
  // the area's left side of 40 means that no pixel was painted.
  EXPECT_EQ(paintedIn(RECT{40, 40, 80, 70}).right, 40);
}

TEST_F(CanvasTest, PixelsReadBackAndOffCanvasIsIgnored) {
  struct Case {
    int x, y;
    COLORREF color;
  };
  // Takes two opposite corners of the canvas and a colour with three different channels, which
  // would read back changed if red and blue were swapped.
  const Case cases[] = {
      {0, 0, RED},
      {client.right - 1, client.bottom - 1, BLUE},
      {5, 7, RGB(1, 2, 3)},
      {5, 8, RGB(130, 130, 130)},
  };
  // Everything is written before anything is read, so a write that spilled onto its neighbour, as
  // from (5, 8) to (5, 7), would be noticed.
  for (const Case& c : cases) SetPixel(dc, c.x, c.y, c.color);
  for (const Case& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.color) << c.x << "," << c.y;
  SetPixel(dc, -1, 5, RED);
  SetPixel(dc, client.right, 5, RED);
  SetPixel(dc, 5, client.bottom, RED);
  // A write moved to the nearest edge instead of being dropped would turn these two pixels red.
  EXPECT_EQ(GetPixel(dc, 0, 5), WHITE);
  EXPECT_EQ(GetPixel(dc, client.right - 1, 5), WHITE);
  // The value for a point off the canvas is distinct from white, which is 0x00FFFFFF.
  EXPECT_EQ(GetPixel(dc, -1, 5), 0xFFFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 5, client.bottom), 0xFFFFFFFFu);
  // Lines running off the canvas are cut, not wrapped.
  selectPen(dc, Pen{PS_SOLID, 1, RED});
  MoveTo(dc, -20, 3);
  LineTo(dc, 3, 3);
  EXPECT_EQ(GetPixel(dc, 0, 3), RED);
  // In a row-by-row pixel buffer the point (-1, 3) would land on the last pixel of row 2, so this
  // is where a wrapped line would show.
  EXPECT_EQ(GetPixel(dc, client.right - 1, 2), WHITE);
}

TEST_F(CanvasTest, TextIsOpaqueOnlyBehindItselfAndClippedToItsRectangle) {
  // The expected boxes are measured with the application's font, so they hold as long as DrawText
  // uses that font too.
  const QFontMetrics fm(QApplication::font());
  SetTextColor(dc, BLACK);
  SetBkColor(dc, YELLOW);
  struct Case {
    const char* name;
    const char* text;
    RECT rect;
    UINT flags;
  };
  // The rectangles lie apart from each other, also with the 2-pixel margin searched below, so the
  // canvas need not be cleared between cases.
  const Case cases[] = {
      {"left, top", "Hi", {50, 20, 300, 60}, 0},
      {"left, centred vertically", "Hi", {50, 80, 300, 120}, DT_SINGLELINE | DT_VCENTER},
      {"centred", "Hi", {320, 80, 600, 120}, DT_SINGLELINE | DT_VCENTER | DT_CENTER},
      {"odd width centred", "Mail", {320, 140, 601, 180}, DT_SINGLELINE | DT_CENTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int width = fm.horizontalAdvance(QString::fromUtf8(c.text));
    const int height = fm.height();
    const RECT& r = c.rect;
    // The halves are cut to whole pixels. In the rectangle from 320 to 601 a text 30 pixels wide
    // starts at (921 - 30) / 2 = 445, which leaves 125 pixels on its left and 126 on its right;
    // hence the difference of 1 allowed below.
    const int x = (c.flags & DT_CENTER) ? (r.left + r.right - width) / 2 : r.left;
    const int y = (c.flags & DT_VCENTER) ? (r.top + r.bottom - height) / 2 : r.top;
    DrawText(dc, c.text, r, c.flags);
    // Searches 2 pixels beyond the rectangle to catch paint outside it. The yellow background
    // makes the painted box the full text cell and not just the letters.
    const RECT box = paintedIn(RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
    EXPECT_EQ(box.left, x);
    EXPECT_EQ(box.top, y);
    EXPECT_EQ(box.right, x + width);
    EXPECT_EQ(box.bottom, y + height);
    EXPECT_EQ(GetPixel(dc, x, y), YELLOW);  // the background, not the window's white
    if (c.flags & DT_CENTER) {
      EXPECT_LE(std::abs((x - r.left) - (r.right - (x + width))), 1);
    }
  }

  // A text longer than its rectangle stops at the right edge and stays
  // inside top and bottom.
  const RECT narrow{10, 200, 60, 208};
  // The rectangle is 50 pixels wide and 8 high, less than the text needs both ways. The opaque
  // background should therefore fill it exactly, which lets the checks below compare all four
  // sides.
  DrawText(dc, "WWWWWWWWWWWWWWWWWWWW", narrow, DT_SINGLELINE | DT_VCENTER);
  const RECT box = paintedIn(RECT{0, 190, 200, 220});
  EXPECT_EQ(box.left, narrow.left);
  EXPECT_EQ(box.right, narrow.right);
  EXPECT_EQ(box.top, narrow.top);
  EXPECT_EQ(box.bottom, narrow.bottom);
}

TEST_F(CanvasTest, SunkenPanelPixels) {
  // drawPanelFrame gets coordinates and no window, so the window and its client size are set in
  // app first.
  app.mainWindow = window;
  app.clientWidth = static_cast<std::int16_t>(client.right);
  app.clientHeight = static_cast<std::int16_t>(client.bottom);
  const int x1 = 20, y1 = 40, x2 = 120, y2 = 60;
  drawPanelFrame(x1, y1, x2, y2);
  struct Case {
    int x, y;
    COLORREF color;
    const char* why;
  };
  // The expected colours follow from the drawing order: grey fill, white edges, grey edges, black
  // edge. Where two overlap the later one wins, as at (23, 59), where the white edge starts and
  // the grey one is drawn over it. Unlike Rectangle, the fill includes x2 and y2.
  const Case cases[] = {
      // The light grey fill covers both corners, ends included.
      {x1, y2, CLR_LIGHT_GREY, "fill, bottom left corner"},
      {x2, y2, CLR_LIGHT_GREY, "fill, bottom right corner"},
      {x2, y1 + 1, CLR_LIGHT_GREY, "fill, right column"},
      {x1 + 1, y1 + 1, CLR_LIGHT_GREY, "fill between black and grey edges"},
      {70, y1 + 2, CLR_LIGHT_GREY, "fill above the grey top edge"},
      {70, 50, CLR_LIGHT_GREY, "fill inside"},
      {x1 + 2, 50, CLR_LIGHT_GREY, "fill left of the grey edge"},
      {x2 - 2, 50, CLR_LIGHT_GREY, "fill right of the white edge"},
      {70, y2 - 2, CLR_LIGHT_GREY, "fill above the white edge"},
      {70, y2, CLR_LIGHT_GREY, "fill below the white edge"},
      // White bottom edge from x1 + 3 (overpainted grey) to x2 - 4.
      {x1 + 3, y2 - 1, CLR_GREY, "white start pixel overpainted by the grey edge"},
      {x1 + 4, y2 - 1, CLR_WHITE, "bottom edge"},
      {70, y2 - 1, CLR_WHITE, "bottom edge"},
      {x2 - 4, y2 - 1, CLR_WHITE, "bottom edge end"},
      // White right edge from y2 - 1 up to y1 + 4; its end point is left out.
      {x2 - 3, y2 - 1, CLR_WHITE, "right edge start"},
      {x2 - 3, 50, CLR_WHITE, "right edge"},
      {x2 - 3, y1 + 4, CLR_WHITE, "right edge end"},
      {x2 - 3, y1 + 3, CLR_LIGHT_GREY, "neither edge reaches the top right inner corner"},
      // Grey left edge from y2 - 1 up to y1 + 4, then the top edge to x2 - 4.
      {x1 + 3, 50, CLR_GREY, "left edge"},
      {x1 + 3, y1 + 4, CLR_GREY, "left edge end"},
      {x1 + 3, y1 + 3, CLR_GREY, "top edge start"},
      {70, y1 + 3, CLR_GREY, "top edge"},
      {x2 - 4, y1 + 3, CLR_GREY, "top edge end"},
      // Black top edge from x1 to x2 - 1.
      {x1, y1, CLR_BLACK, "black edge start"},
      {70, y1, CLR_BLACK, "black edge"},
      {x2 - 1, y1, CLR_BLACK, "black edge end"},
      {x2, y1, CLR_LIGHT_GREY, "black edge end point left out"},
      // Nothing outside the frame.
      {x1 - 1, y1, CLR_WHITE, "left of the frame"},
      {x2 + 1, 50, CLR_WHITE, "right of the frame"},
      {70, y1 - 1, CLR_WHITE, "above the frame"},
      {70, y2 + 1, CLR_WHITE, "below the frame"},
  };
  for (const Case& c : cases) {
    // Compares colour names, not numbers, so that a failure message can be read.
    EXPECT_EQ(platform::colorName(GetPixel(dc, c.x, c.y)), platform::colorName(c.color))
        << "(" << c.x << ", " << c.y << ") " << c.why;
  }
}

TEST_F(CanvasTest, RefreshPanelsDrawsTheThreePanelsAlongTheBottom) {
  // The window's size includes its frame; widen it to a 1024-pixel client.
  QWidget* widget = platform::detail::widgetOf(window);
  // Adds just the missing client pixels to the widget's width, so the share taken by the frame
  // need not be known.
  widget->resize(widget->width() + 1024 - client.right, widget->height());
  QApplication::processEvents();
  // The size read in SetUp is out of date after the resize.
  client = GetClientRect(window);
  ASSERT_EQ(client.right, 1024);
  app.mainWindow = window;
  // app.clientWidth and app.clientHeight are not set beforehand here: refreshPanels reads them
  // from the window itself, as the next two checks show.
  refreshPanels();
  EXPECT_EQ(app.clientWidth, 1024);
  EXPECT_EQ(app.clientHeight, client.bottom);
  // With a client height of 280 the strip starts at row 261 and mid is row 270, away from the
  // horizontal edges of the panels.
  const int h = client.bottom, top = h - 19, mid = h - 10;
  struct Panel {
    const char* name;
    int x1, x2;
  };
  // Each panel starts at the column where the one before it ends. The black line and the grey edge
  // of the later panel are expected there, so its drawing must come second.
  const Panel panels[] = {{"message line", 0, 824}, {"date", 824, 944}, {"time", 944, 1024}};
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(GetPixel(dc, p.x1, top), CLR_BLACK);
    EXPECT_EQ(GetPixel(dc, p.x2 - 1, top), CLR_BLACK);
    EXPECT_EQ(GetPixel(dc, p.x1 + 1, mid), CLR_LIGHT_GREY);
    EXPECT_EQ(GetPixel(dc, p.x1 + 3, mid), CLR_GREY);
    EXPECT_EQ(GetPixel(dc, p.x1 + 4, mid), CLR_LIGHT_GREY);
    EXPECT_EQ(GetPixel(dc, p.x1 + 4, top + 3), CLR_GREY);
    EXPECT_EQ(GetPixel(dc, p.x2 - 4, mid), CLR_LIGHT_GREY);
    EXPECT_EQ(GetPixel(dc, p.x2 - 3, mid), CLR_WHITE);
    EXPECT_EQ(GetPixel(dc, p.x2 - 2, mid), CLR_LIGHT_GREY);
    // The white bottom edge is on the last row of the canvas. The panel's lower corner is thus at
    // h, and the fill row below the edge falls off the canvas.
    EXPECT_EQ(GetPixel(dc, p.x1 + 4, h - 1), CLR_WHITE);
    EXPECT_EQ(GetPixel(dc, p.x1 + 3, h - 1), CLR_GREY);
    EXPECT_EQ(GetPixel(dc, p.x1 + 10, top - 1), CLR_WHITE) << "above the strip";
  }
}

// Progress texts come faster than a display shows them; whichever are drawn,
// the line is left empty, also of a text that was there before them.
TEST_F(CanvasTest, ProgressTextsLeaveTheMessageLineEmpty) {
  app.mainWindow = window;
  // Has to run before the size is read from app on the next line, and it draws the grey panel that
  // the text pixels are counted against.
  refreshPanels();
  const int w = app.clientWidth, h = app.clientHeight;
  // Counts what differs from the panel's grey, well inside the message panel. The range stops
  // short of the edges and of the date panel, so that their pixels are not taken for text.
  auto textPixels = [&] {
    int count = 0;
    for (int y = h - 14; y < h - 3; ++y) {
      for (int x = 8; x < w - 204; ++x) count += GetPixel(dc, x, y) != CLR_LIGHT_GREY;
    }
    return count;
  };
  showProgress("CheckIng ... File #1");
  drawMessageText("A message before the walk", CLR_BLUE);
  // Makes sure that the message was really drawn; otherwise the zero count below would prove
  // nothing.
  ASSERT_GT(textPixels(), 0);
  for (int i = 2; i <= 200; ++i) showProgress("CheckIng ... File #" + std::to_string(i));
  EXPECT_EQ(textPixels(), 0);
  drawMessageText("Another one", CLR_RED);
  // A single call right after a message, which may come too soon to be drawn itself. The old
  // message has to be gone all the same.
  showProgress("CheckIng ... File #201");
  EXPECT_EQ(textPixels(), 0);
}

}  // namespace
