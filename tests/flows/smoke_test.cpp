/*
 * Reads twelve Web records at start-up, checks the size message that 'z' brings, and prints every
 * recorded event to standard output.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harness.h"

using namespace flow;
using ::testing::Contains;

TEST(Smoke, SizeOfTwelve) {
  Story story;
  story.file("web.idx", records(12));
  story.closeAbout().press('z');
  EXPECT_EQ(story.run(), STILL_RUNNING);
  EXPECT_THAT(story.messages(), Contains("Web Files in memory: 12  Room left: 4988 (blue, 54)"));
  for (auto& l : story.all()) std::printf("%s\n", l.c_str());
}
