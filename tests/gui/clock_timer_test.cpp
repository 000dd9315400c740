// The short clock timer on a real Qt event loop: it is delivered as the
// wall-clock second changes, within a tick, and once soon after something
// was drawn, but not a hundred times a second.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <chrono>
#include <set>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform_helpers.h"

namespace {

using gui_test::drainQueue;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::system_clock;

constexpr UINT CLOCK = 1;
constexpr UINT GAVE_UP = 0x7FFE;

long long nowMs() {
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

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
  }

  // The times (ms since the epoch) of the clock's expiries taken from the
  // queue within ms; a watchdog bounds the wait.
  std::vector<long long> expiriesWithin(int ms) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { PostMessage(nullptr, GAVE_UP, 0, 0); });
    watchdog.start(ms);
    std::vector<long long> at;
    for (MSG msg; GetMessage(msg), msg.message != GAVE_UP;) {
      if (msg.message == WM_TIMER && msg.wParam == CLOCK) at.push_back(nowMs());
    }
    return at;
  }

  HWND window = nullptr;
};

}  // namespace

TEST_F(ClockTimer, TicksWithinATickOfEachNewSecondAndRarelyOtherwise) {
  SetTimer(window, CLOCK, 10);
  const std::vector<long long> at = expiriesWithin(3200);
  // A 10 ms timer would have given some 300.
  EXPECT_LE(at.size(), 8u);
  std::set<long long> secondsOnTime;
  for (long long t : at) {
    if (t % 1000 < TICK_MS) secondsOnTime.insert(t / 1000);
  }
  EXPECT_GE(secondsOnTime.size(), 2u) << "the second changed three times";
}

TEST_F(ClockTimer, ADrawingBringsATickBeforeTheNextSecond) {
  SetTimer(window, CLOCK, 10);
  // Settle on the early part of a second, then draw.
  expiriesWithin(1100);
  while (nowMs() % 1000 > 400) QTest::qWait(20);
  // The tick of the second just begun may be queued already; it is not the
  // one looked for.
  drainQueue();
  const long long drawnAt = nowMs();
  SetPixel(GetDC(window), 5, 5, RGB(0, 0, 255));
  const std::vector<long long> at = expiriesWithin(500);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(at.front() / 1000, drawnAt / 1000) << "ticked " << at.front() - drawnAt << " ms after";
}
