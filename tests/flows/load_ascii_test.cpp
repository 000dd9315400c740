// Load ASCII: the counting read with its meter, the narrow viewer, and the
// kinds of entry it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness.h"
#include "platform/testing.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

std::string lines(int n, int longAt = -1, std::size_t longLength = 0) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += i == longAt ? std::string(longLength, 'x') : "line " + std::to_string(i + 1);
    out += "\n";
  }
  return out;
}

}  // namespace

TEST(LoadAscii, CountsLinesWithTheMeterAndShowsTheFileInTheNarrowPane) {
  Story story;
  story.file("notes.txt", lines(10, 2, 300));
  story.closeAbout().press('l').chooseFile("notes.txt", "Load ASCII").closeList("notes.txt", 12);
  story.run();
  // The third line is longer than a record: the meter stops after line 2.
  EXPECT_THAT(story.events("meter"), ElementsAre("meter\t0\tReading/Verifying ... NOTES.TXT",
                                                 "meter\t9\tReading/Verifying ... NOTES.TXT",
                                                 "meter\t100\tReading/Verifying ... NOTES.TXT"));
  EXPECT_THAT(story.events("list"), ::testing::Contains(HasSubstr("\t624\t0\t400\t728\t12")));
  // The viewer shows the file itself: the long line is one row.
  ASSERT_GE(story.listShown().size(), 4u);
  EXPECT_THAT(story.listShown()[2], ::testing::MatchesRegex("x+"));
  EXPECT_EQ(story.listShown()[3], "line 4");
}

TEST(LoadAscii, AnEmptyFileAndMoreLinesThanSlots) {
  Story story;
  platform::seams().freeMemory = 2'000'000;  // capacity 2000
  story.file("empty.txt", "").file("many.txt", lines(2100));
  story.closeAbout()
      .menu(34)
      .chooseFile("empty.txt")
      .closeList("empty.txt", 1)
      .menu(34)
      .chooseFile("many.txt")
      .closeList("many.txt", 2002);
  story.run();
}

TEST(LoadAscii, AFolderIsRefusedAndCancelSaysSo) {
  Story story;
  fs::create_directory(story.path("sub"));
  story.closeAbout().press('L').cancelFile().press('L').chooseFile(story.path("sub"));
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Nothing marked or Load ASCII aborted! (red, 35)",
                                            "sub is a directory! (red, 35)"));
}

TEST(LoadAscii, ReadOnlyHiddenAndSystemFilesAreLetThrough) {
  const struct {
    const char* what;
    std::string name;
    std::string kind;  // as the file selector reports it
  } cases[] = {
      {"read only", "fixed.txt", "1"},
      {"hidden", ".hidden.txt", "2"},
      // A pipe is no ordinary file: it goes to the reader, which cannot open it.
      {"system", "pipe", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    story.file("fixed.txt", lines(3)).file(".hidden.txt", lines(3));
    fs::permissions(story.path("fixed.txt"), fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(::mkfifo(story.path("pipe").c_str(), 0600), 0);
    story.closeAbout().press('l').chooseFile(story.path(c.name));
    if (c.kind == "3") {
      story.answer(IDOK);
    } else {
      story.closeList(c.name, 4);
    }
    story.run();
    EXPECT_THAT(story.events("fileselect"),
                ::testing::Contains(::testing::EndsWith("\t" + c.name + "\t" + c.kind)));
    EXPECT_THAT(story.messages(), ::testing::Not(::testing::Contains(HasSubstr(" is a "))));
    if (c.kind == "3") {
      EXPECT_THAT(story.boxes(),
                  ElementsAre(::testing::StartsWith("LinkDex v3.3 - Load ASCII | Error #-2/")));
    }
  }
}

// A kernel file tells a size of 0: what the count read is shown too.
TEST(LoadAscii, AKernelFileShowsTheLinesItCounted) {
  std::ifstream in("/proc/self/status");
  int count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  ASSERT_GT(count, 3);
  Story story;
  // The viewer is given the lines counted and one more, as for any file.
  story.closeAbout().press('l').chooseFile("/proc/self/status").closeList("status", count + 1);
  story.run();
  ASSERT_GE(story.listShown().size(), 3u);
  EXPECT_THAT(story.listShown()[0], ::testing::StartsWith("Name:"));
  EXPECT_THAT(story.listShown()[2], ::testing::StartsWith("State:"));
}
