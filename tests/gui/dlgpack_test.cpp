// The dialog library's progress meter and number check on real widgets.
#include "dlgpack/dlgpack.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/number_rule.h"
#include "platform/testing.h"

namespace {

// METER takes these in the order frame, background, bar. The label has no colour of its own: it is
// drawn white on the bar and in the frame colour on the background.
constexpr COLORREF DARK_RED = RGB(128, 0, 0);
constexpr COLORREF LIGHT_GREY = RGB(192, 192, 192);
constexpr COLORREF BLUE = RGB(0, 0, 255);
// A width of 500 less the 1-pixel frame on both sides leaves 498 inner pixels; the pixel positions
// checked below are worked out from that number.
constexpr int LEFT = 10, TOP = 84, WIDTH = 500, HEIGHT = 24;
const char* const TEXT = "Reading/Verifying ... WEB.IDX";

void meterAt(int percent, const char* text = TEXT) {
  METER(LEFT, TOP, WIDTH, HEIGHT, DARK_RED, LIGHT_GREY, BLUE, static_cast<std::int16_t>(percent),
        text);
}

// Longer than one redraw interval, so the next change is drawn at once.
void waitPastRedrawInterval() { QTest::qSleep(25); }

// The meter on screen; once at 100 % it is hidden and kept for the next one.
QWidget* meterWindow() {
  // Finds the meter by object name among the top-level widgets. A finished meter still exists but
  // is hidden, so the visibility check is what makes nullptr mean that no meter is running.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("METER") && w->isVisible()) return w;
  }
  return nullptr;
}

// Keeps the order in which the events were traced, so tests can compare the whole list. A line
// holds tab-separated fields: the kind, the percent and the text.
std::vector<std::string> meterTrace() {
  std::vector<std::string> lines;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "meter") lines.push_back(e.line());
  }
  return lines;
}

// COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the channels are moved one
// by one. RGB(0, 0, 255) is 0x00FF0000 as a COLORREF and becomes 0xFF0000FF.
QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// grab() makes the widget paint itself, which a PaintCounter on it would count; keep it out of
// tests that count paints.
QImage shot(QWidget* w) {
  QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Device pixels back to widget pixels.
  return image.scaled(w->size());
}

// Counts the paint events of the widget it is installed on. Returning false lets each event go on
// to the widget, so counting does not stop the drawing.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class MeterTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::clearTrace(); }
  // The meter window outlives a single test, so a test that stops early at a failed ASSERT would
  // leave it visible. A call with 100 % hides it through the normal path.
  void TearDown() override {
    if (meterWindow()) meterAt(100);  // never leave a meter for the next test
  }
};

TEST_F(MeterTest, OwnWindowAtTheGivenPlaceFromZeroUntilHundred) {
  ASSERT_EQ(meterWindow(), nullptr);
  meterAt(0);
  QWidget* w = meterWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->geometry(), QRect(LEFT, TOP, WIDTH, HEIGHT));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(w->windowType(), Qt::Tool);
  // It never takes the focus from the program's window.
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));

  meterAt(100);
  EXPECT_EQ(meterWindow(), nullptr);
  // There is no wait between the two calls, yet both are traced: the trace does not depend on the
  // redraw interval, and 100 % hides the meter at once.
  EXPECT_EQ(meterTrace(), (std::vector<std::string>{"meter\t0\t" + std::string(TEXT),
                                                    "meter\t100\t" + std::string(TEXT)}));
}

TEST_F(MeterTest, TheNextMeterShowsAgainAtItsOwnPlaceFromZero) {
  meterAt(0);
  waitPastRedrawInterval();
  meterAt(50);
  meterAt(100);
  ASSERT_EQ(meterWindow(), nullptr);
  // Place and width both differ from the first meter, so a kept window that held on to its old
  // geometry would fail the check below.
  METER(LEFT + 20, TOP + 30, WIDTH - 100, HEIGHT, DARK_RED, LIGHT_GREY, BLUE, 0, "Second");
  QWidget* w = meterWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->geometry(), QRect(LEFT + 20, TOP + 30, WIDTH - 100, HEIGHT));
  // Drawn afresh at 0 %: nothing of the earlier half-filled bar is left.
  const QImage image = shot(w);
  EXPECT_EQ(image.pixel(3, 2), rgbOf(LIGHT_GREY));
  // Column 125 lies well inside what a half-filled bar of this 400-pixel meter would cover, so a
  // leftover of the earlier 50 % would show here as blue.
  EXPECT_EQ(image.pixel(WIDTH / 4, 2), rgbOf(LIGHT_GREY));
  METER(LEFT + 20, TOP + 30, WIDTH - 100, HEIGHT, DARK_RED, LIGHT_GREY, BLUE, 100, "Second");
  EXPECT_EQ(meterWindow(), nullptr);
}

TEST_F(MeterTest, HalfwayBarShowsBothPartsAndTextOnEach) {
  meterAt(0);
  waitPastRedrawInterval();
  meterAt(50);
  QWidget* w = meterWindow();
  ASSERT_NE(w, nullptr);
  const QImage image = shot(w);
  ASSERT_EQ(image.size(), QSize(WIDTH, HEIGHT));

  // A 1-pixel frame, then 50 % of the 498 inner pixels filled.
  EXPECT_EQ(image.pixel(0, 0), rgbOf(DARK_RED));
  EXPECT_EQ(image.pixel(WIDTH - 1, HEIGHT - 1), rgbOf(DARK_RED));
  EXPECT_EQ(image.pixel(3, 2), rgbOf(BLUE));
  // Half of 498 is 249 pixels, which are columns 1 to 249 after the frame. Column 249 is thus the
  // last blue one and column 250 the first grey one.
  EXPECT_EQ(image.pixel(1 + 248, 2), rgbOf(BLUE));
  EXPECT_EQ(image.pixel(1 + 249, 2), rgbOf(LIGHT_GREY));
  EXPECT_EQ(image.pixel(WIDTH - 4, 2), rgbOf(LIGHT_GREY));

  // The centred label crosses the edge of the bar: white on the bar, frame
  // colour on the background, so it reads on both.
  int whiteOnBar = 0, darkOnBack = 0;
  // The loops leave out the frame columns 0 and 499 and the rows next to the frame, since the
  // frame has the same colour as the label on the background. Blended edge pixels of the letters
  // do not match, so one fully coloured pixel on each side is enough.
  for (int y = 3; y < HEIGHT - 3; ++y) {
    for (int x = 1; x < 250; ++x) whiteOnBar += image.pixel(x, y) == qRgb(255, 255, 255);
    for (int x = 250; x < WIDTH - 1; ++x) darkOnBack += image.pixel(x, y) == rgbOf(DARK_RED);
  }
  EXPECT_GT(whiteOnBar, 0);
  EXPECT_GT(darkOnBack, 0);
}

TEST_F(MeterTest, UnchangedCallsNeitherRedrawNorTrace) {
  meterAt(0);
  QWidget* w = meterWindow();
  ASSERT_NE(w, nullptr);
  PaintCounter counter;
  // Installed after the first drawing, so the count starts with the change to 50 %.
  w->installEventFilter(&counter);
  waitPastRedrawInterval();
  meterAt(50);
  const int afterChange = counter.paints;
  // At least one and not exactly one, because the window system may ask for further paints; the
  // check after the loop compares with this number.
  EXPECT_GE(afterChange, 1);
  for (int i = 0; i < 1000; ++i) meterAt(50);
  EXPECT_EQ(counter.paints, afterChange);
  EXPECT_EQ(meterTrace().size(), 2u);
  w->removeEventFilter(&counter);
}

TEST_F(MeterTest, FullReadTracesEachPercentOnceAndRedrawsAtDisplayRate) {
  constexpr int n = 5001;
  QElapsedTimer clock;
  clock.start();
  meterAt(0);
  QWidget* w = meterWindow();
  ASSERT_NE(w, nullptr);
  PaintCounter counter;
  w->installEventFilter(&counter);
  // With n = 5001 the last step gives 5000 * 100 / 5001 = 99, so the loop runs from 0 to 99 and
  // 100 comes from the separate call below. About 50 calls in a row share each percent.
  for (int i = 0; i < n; ++i) meterAt(i * 100 / n);
  const qint64 elapsedMs = clock.elapsed();
  // Taken off before the call with 100 %, so the end of the meter does not enter the count.
  w->removeEventFilter(&counter);
  meterAt(100);

  // One redraw per interval of 16 ms at most, besides the start.
  EXPECT_LE(counter.paints, elapsedMs / 16 + 2);
  const std::vector<std::string> lines = meterTrace();
  // One line for each percent from 0 to 100, though far fewer were drawn. Index and percent
  // therefore agree in the loop below.
  ASSERT_EQ(lines.size(), 101u);
  for (int p = 0; p <= 100; ++p) {
    EXPECT_EQ(lines[p], "meter\t" + std::to_string(p) + "\t" + TEXT);
  }
  EXPECT_EQ(meterWindow(), nullptr);
}

TEST_F(MeterTest, ChangeHeldBackByTheIntervalIsDrawnByALaterCall) {
  meterAt(0);
  meterAt(1);  // usually within the interval of the start, so held back
  waitPastRedrawInterval();
  // The percent is the same as in the call before, but its drawing may still be due. The call has
  // to draw it without tracing it again, hence two trace lines and not three.
  meterAt(1);
  QWidget* w = meterWindow();
  ASSERT_NE(w, nullptr);
  // 1 % of 498 pixels is 4 pixels of bar.
  const QImage image = shot(w);
  // The bar covers columns 1 to 4, so column 2 is inside it and column 6 is past its end.
  EXPECT_EQ(image.pixel(2, 2), rgbOf(BLUE));
  EXPECT_EQ(image.pixel(6, 2), rgbOf(LIGHT_GREY));
  EXPECT_EQ(meterTrace().size(), 2u);
}

TEST_F(MeterTest, PercentOutsideTheRangeIsClampedAndNoTextIsEmpty) {
  meterAt(-7, nullptr);
  ASSERT_NE(meterWindow(), nullptr);
  meterAt(250, nullptr);
  EXPECT_EQ(meterWindow(), nullptr);
  // -7 is traced as 0 and 250 as 100, which also hides the meter. A null text leaves the last
  // field empty.
  EXPECT_EQ(meterTrace(), (std::vector<std::string>{"meter\t0\t", "meter\t100\t"}));
}

TEST(NumberRule, WholeNumbersInTheRange) {
  struct Case {
    std::int32_t min, max;
    const char* text;
    bool accepted;
  };
  // Blanks and tabs around the number, one sign and any number of leading zeros are accepted; a
  // blank inside it, a second sign or a lone sign is not. The long digit runs must be refused for
  // their value and not wrap into the range. A range whose minimum is above its maximum accepts
  // nothing.
  const Case cases[] = {
      {1, 12, "1", true},
      {1, 12, "12", true},
      {1, 12, " 12 ", true},
      {1, 12, "\t7\t", true},
      {1, 12, "+3", true},
      {1, 12, "007", true},
      {-10, 10, "-10", true},
      {-10, 10, "-0", true},
      {INT32_MIN, INT32_MAX, "-2147483648", true},
      {INT32_MIN, INT32_MAX, "2147483647", true},
      {1, 12, "000000000000000000000000012", true},
      {1, 12, "-1", false},
      {1, 12, "0", false},
      {1, 12, "13", false},
      {1, 12, "", false},
      {1, 12, " ", false},
      {1, 12, "+", false},
      {1, 12, "-", false},
      {1, 12, "+-3", false},
      {1, 12, "- 3", false},
      {1, 12, "1 2", false},
      {1, 12, "1.0", false},
      {1, 12, "1,0", false},
      {1, 12, "1e3", false},
      {1, 12, "0x1", false},
      {1, 12, "12a", false},
      {1, 12, "\xef\xbc\x91", false},  // a full-width digit one
      {1, 12, "99999999999999999999", false},
      {INT32_MIN, INT32_MAX, "2147483648", false},
      {INT32_MIN, INT32_MAX, "-2147483649", false},
      {INT32_MIN, INT32_MAX, "-99999999999999999999", false},
      {10, 1, "5", false},
      {1, 0, "1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWholeNumberIn(c.min, c.max, c.text), c.accepted)
        << '"' << c.text << "\" from " << c.min << " to " << c.max;
  }
  // The length is given because the text holds a zero byte. As a plain C string it would end after
  // the "1" and be accepted, as in the first case above.
  EXPECT_FALSE(isWholeNumberIn(1, 12, std::string_view("1\0", 2)));
}

// Answers every modal box that comes up while it lives: notes its caption and
// presses its default button. A watchdog closes a box that cannot be answered
// so that no test hangs.
class BoxAnswerer {
 public:
  // A modal box blocks the code that opened it but runs an event loop, and the timer fires in that
  // loop. The object must therefore exist before the call that opens the box.
  BoxAnswerer() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    clock_.start();
    timer_.start();
  }

  std::vector<std::string> captions;
  bool forced = false;

 private:
  void poll() {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    // poll() comes back every 10 ms while the same box is up; remembering the box keeps its
    // caption from being noted twice.
    if (box != last_) {
      last_ = box;
      captions.push_back(box->windowTitle().toStdString());
    }
    if (pressDefault(box)) return;
    // The time counts from the construction of this object, not from the opening of the box.
    if (clock_.elapsed() > 5000) {  // watchdog
      forced = true;
      box->close();
    }
  }

  // Tries a visible default push button, then a sole button of whatever type, then the Return key.
  // The key gives no sign of whether it worked, so that path returns false and leaves the watchdog
  // in force.
  static bool pressDefault(QWidget* box) {
    const auto buttons = box->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
      auto* push = qobject_cast<QPushButton*>(b);
      if (push && push->isDefault() && push->isVisible()) {
        push->click();
        // Returns straight after the click, as the click may have closed the box that the button
        // list belongs to.
        return true;
      }
    }
    if (buttons.size() == 1) {
      buttons.front()->click();
      return true;
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    return false;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  QWidget* last_ = nullptr;
};

// A box of the trace that showed all of these fields.
bool traceHasBox(const std::vector<std::string>& wanted) {
  // The wanted fields must belong to one event, in whatever order; fields spread over two boxes do
  // not count.
  for (const auto& e : platform::traceEvents()) {
    if (e.kind != "box") continue;
    bool all = true;
    for (const auto& w : wanted) {
      bool found = false;
      for (const auto& f : e.fields) found = found || f == w;
      all = all && found;
    }
    if (all) return true;
  }
  return false;
}

TEST(ChkValu, AcceptedNumberShowsNoBox) {
  platform::clearTrace();
  BoxAnswerer answerer;
  EXPECT_EQ(CHK_VALU(1, 12, "7"), 1);
  EXPECT_EQ(CHK_VALU(1, 12, " +12 "), 1);
  EXPECT_TRUE(answerer.captions.empty());
  // An accepted number leaves no trace event of any kind, not merely no box.
  EXPECT_TRUE(platform::traceEvents().empty());
}

// The box is the platform's BWCCMessageBox, answered with its default button.
TEST(ChkValu, RefusalTellsTheUserInItsOwnBox) {
  // Covers values just outside the range, an empty and a null text, and texts that are no whole
  // numbers. They all get the same box.
  const char* const refused[] = {"13", "0", "", nullptr, "1.5", "abc"};
  for (const char* text : refused) {
    SCOPED_TRACE(text ? text : "(null)");
    // Cleared for each text, so that a box traced for an earlier one cannot satisfy the check at
    // the end.
    platform::clearTrace();
    BoxAnswerer answerer;
    EXPECT_EQ(CHK_VALU(1, 12, text), 0);
    EXPECT_FALSE(answerer.forced);
    EXPECT_EQ(answerer.captions, std::vector<std::string>{"Check Value"});
    EXPECT_TRUE(
        traceHasBox({"Check Value", "Enter a number from 1 to 12!", "MB_OK|MB_ICONEXCLAMATION"}));
  }
}

}  // namespace
