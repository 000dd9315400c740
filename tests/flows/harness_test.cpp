// The scripted user itself: it drives real platform pieces end to end, and a
// wait the script did not expect fails the test with a message naming it.
#include "harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QWidget>
#include <chrono>

#include "core/index_store.h"
#include "platform/internal.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;

TEST(Harness, ABoxTheScriptDidNotExpectFailsTheTestNamingIt) {
  EXPECT_NONFATAL_FAILURE(
      {
        Story story;
        story.file("web.idx", records(2));
        story.closeAbout().press('k');
        story.run();
      },
      "the program waits at a message box 'LinkDex v3.3 - Klear': 'Klear WEB.IDX from Memory?', "
      "but the script has ended");
}

TEST(Harness, AnExpectedBoxThatNeverComesFailsTheTestNamingTheWait) {
  EXPECT_NONFATAL_FAILURE(
      {
        Story story;
        story.closeAbout().press('z').answer(IDYES);
        story.run();
      },
      "the script expects a message box answered IDYES, but the program waits for input in the "
      "message loop of window 'LinkDex v3.3'");
}

TEST(Harness, AChoiceListTheScriptDidNotExpectFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        Story story;
        story.file("web.idx", records(2));
        story.closeAbout().press('v').answer(IDOK);
        story.run();
      },
      "the program waits at a choice list 'VIEW|Inde&X|&Item', but the script expects a message "
      "box answered IDOK");
}

TEST(Harness, TicksOfTheTestClockTakeNoRealTime) {
  Story story;
  long before = 0;
  std::chrono::steady_clock::time_point start;
  story.closeAbout().check([&] {
    before = platform::ticksWaited();
    start = std::chrono::steady_clock::now();
  });
  story.press('u').check([&] {
    EXPECT_EQ(platform::ticksWaited() - before, 35);  // "Set for WEB SITE!" stands 35 ticks
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  });
  story.run();
}

TEST(Harness, ANarrowWindowDrawsNoMessageYetStillWaits) {
  Story story;
  story.file("web.idx", records(2));
  story.closeAbout()
      .check([] { platform::detail::mainWidget()->resize(150, 400); })
      .tick()
      .press('z');
  story.run();
  EXPECT_EQ(story.messages().back(), "Web Files in memory: 2  Room left: 4998 (blue, 54, unseen)");
}
