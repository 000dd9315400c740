// The short clock timer on a real Qt event loop: it is armed for the change
// of the wall-clock second, and once for one period after something was
// drawn, but never every period. The wall clock is the test's own, so what
// is checked does not depend on how fast the machine runs.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <cstdint>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform_helpers.h"

namespace {

using gui_test::drainQueue;

constexpr UINT CLOCK = 1;
constexpr UINT GAVE_UP = 0x7FFE;
constexpr UINT OTHER = 0x7FFD;                           // a message that is not the clock's
constexpr std::int64_t SOME_SECOND = 1'798'761'600'000;  // ms since 1970, on a second

class ClockTimer : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::detail::resetMessages();
    window = createMainWindow("Clock test", 0, 0, 320, 200);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(window)));
    drainQueue();
  }
  void TearDown() override {
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
    platform::resetSeams();
  }

  static void clockAt(std::int64_t ms) { platform::seams().epochMs = ms; }
  int armed() const { return platform::detail::timerArmedMs(window, CLOCK); }

  // Takes messages until the clock's expiry arrives; false when none came
  // within a bound far beyond any expiry asked for here.
  static bool clockTicked() {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { PostMessage(nullptr, GAVE_UP, 0, 0); });
    watchdog.start(20000);
    for (MSG msg; GetMessage(msg), msg.message != GAVE_UP;) {
      if (msg.message == WM_TIMER && msg.wParam == CLOCK) return true;
    }
    return false;
  }

  // Takes messages until one of this kind, posted before, is taken.
  static void takeUpTo(UINT message) {
    for (MSG msg; GetMessage(msg), msg.message != message;) {
    }
  }

  HWND window = nullptr;
};

}  // namespace

TEST_F(ClockTimer, IsArmedForOneMillisecondPastTheNextSecond) {
  const struct {
    int intoSecond;
    int armed;
  } rows[] = {{0, 1001}, {1, 1000}, {300, 701}, {998, 3}, {999, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.intoSecond);
    clockAt(SOME_SECOND + row.intoSecond);
    SetTimer(window, CLOCK, 10);
    EXPECT_EQ(armed(), row.armed);
  }
  // A timer of a second or more keeps its own period.
  for (UINT period : {1000u, 5000u}) {
    SetTimer(window, CLOCK, period);
    EXPECT_EQ(armed(), static_cast<int>(period));
  }
}

TEST_F(ClockTimer, AnExpiryIsQueuedAndArmsTheNextSecondAgain) {
  clockAt(SOME_SECOND + 999);
  SetTimer(window, CLOCK, 10);
  ASSERT_EQ(armed(), 2);
  // The expiry comes when the clock reads a later point of the second.
  clockAt(SOME_SECOND + 1400);
  ASSERT_TRUE(clockTicked());
  EXPECT_EQ(armed(), 601) << "not every 10 ms";
}

TEST_F(ClockTimer, ADrawingBringsATickOnePeriodLaterButItsOwnTickDoesNot) {
  clockAt(SOME_SECOND + 200);
  SetTimer(window, CLOCK, 10);
  ASSERT_EQ(armed(), 801);

  // What the clock's own tick draws needs no further tick.
  PostMessage(window, WM_TIMER, CLOCK, 0);
  takeUpTo(WM_TIMER);
  SetPixel(GetDC(window), 5, 5, RGB(0, 0, 255));
  EXPECT_EQ(armed(), 801);

  // Anything else drawn brings a tick one period later.
  PostMessage(window, OTHER, 0, 0);
  takeUpTo(OTHER);
  SetPixel(GetDC(window), 6, 5, RGB(0, 0, 255));
  EXPECT_EQ(armed(), 10);

  // Near the end of a second the tick of the new second comes first anyway.
  clockAt(SOME_SECOND + 995);
  SetTimer(window, CLOCK, 10);
  SetPixel(GetDC(window), 7, 5, RGB(0, 0, 255));
  EXPECT_EQ(armed(), 6);
}
