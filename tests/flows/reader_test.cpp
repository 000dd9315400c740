// Reading an index file at start-up: every reading rule, the three outcomes
// with their texts and cues, and file failures reported in the error box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/index_store.h"
#include "harness.h"
#include "platform/types.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;

namespace {

struct ReadCase {
  const char* name;
  std::string bytes;
  int count;            // entries in the Web index afterwards
  const char* message;  // the reader's message, as the user would have seen it
  const char* cues;     // About box, then the read
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

const std::string R = record("Name", "http://example.org/", "What");
const ReadCase CASES[] = {
    {"EmptyFile", "", 0, "WEB.IDX is empty! (red, 35, unseen)", "12"},
    {"OneRecordWithLfAlone", R + "\n", 1, "WEB.IDX contains 1 items! (blue, 18, unseen)", "11"},
    {"OneRecordWithCrLf", R + "\r\n", 1, "WEB.IDX contains 1 items! (blue, 18, unseen)", "11"},
    {"MixedLineEnds", R + "\n" + R + "\r\n", 2, "WEB.IDX contains 2 items! (blue, 18, unseen)",
     "11"},
    {"LastRecordWithoutLineEndIsNotRead", R + "\r\n" + R, 1,
     "WEB.IDX contains 1 items! (blue, 18, unseen)", "11"},
    {"OnlyAnUnterminatedRecordCountsAsEmpty", R, 0, "WEB.IDX is empty! (red, 35, unseen)", "12"},
    {"EmptyLineAtTheEndRejects", R + "\r\n\r\n", 0,
     "WEB.IDXis either corrupted or not an IDX-file! (red, 35, unseen)", "12"},
    {"ShortLineRejects", R + "\r\n" + R.substr(0, 239) + "\r\n" + R + "\r\n", 0,
     "WEB.IDXis either corrupted or not an IDX-file! (red, 35, unseen)", "12"},
    {"LongLineRejects", R + "x\r\n", 0,
     "WEB.IDXis either corrupted or not an IDX-file! (red, 35, unseen)", "12"},
    {"ACrNotBeforeTheLfBelongsToTheLine", R + "\r\r\n", 0,
     "WEB.IDXis either corrupted or not an IDX-file! (red, 35, unseen)", "12"},
    {"UnterminatedLongTailIsNotRead", R + "\n" + std::string(5000, 'x'), 1,
     "WEB.IDX contains 1 items! (blue, 18, unseen)", "11"},
};

class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

}  // namespace

TEST_P(ReadingRules, AtStartUp) {
  const ReadCase& c = GetParam();
  Story story;
  story.file("web.idx", c.bytes);
  story.closeAbout().check([&] {
    EXPECT_EQ(store.webCount, c.count);
    EXPECT_EQ(store.webFileSize, static_cast<double>(c.bytes.size()));
  });
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre(c.message));
  EXPECT_EQ(story.cues(), c.cues);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadingRules, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, RejectedFileLosesItsNameAndTheMeterJumpsToTheEnd) {
  Story story;
  story.file("web.idx", records(3) + "bad\r\n" + records(2));
  story.closeAbout().check([] {
    EXPECT_EQ(store.webCount, 0);
    EXPECT_EQ(store.webFileName, "");
    EXPECT_EQ(store.currentFileName, "");  // start-up sets it again only for the email file
  });
  story.run();
}

// The meter runs over all the lines the file holds, also when a bad line
// stops it early: line i shows i * 100 / n with n every line read.
TEST(Reader, MeterCountsEveryLineOfARejectedFile) {
  const std::string longLine = std::string(5000, 'x') + "\r\n";
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> percents;
  } cases[] = {
      {"bad 4th of 6 lines", records(3) + "bad\r\n" + records(2), {"0", "16", "33", "100"}},
      {"bad 5th of 10 lines", records(4) + "bad\r\n" + records(5), {"0", "10", "20", "30", "100"}},
      {"long 5th of 10 lines", records(4) + longLine + records(5), {"0", "10", "20", "30", "100"}},
      {"long 3rd line, an unterminated tail after it",
       records(2) + longLine + "x",
       {"0", "33", "100"}},
      {"bad 1st line", "bad\n" + records(9), {"0", "100"}},
      {"all good", records(4), {"0", "25", "50", "75", "100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    story.file("web.idx", c.bytes);
    story.closeAbout();
    story.run();
    std::vector<std::string> percents;
    for (const auto& line : story.events("meter")) {
      percents.push_back(line.substr(6, line.find('\t', 6) - 6));
    }
    EXPECT_EQ(percents, c.percents);
  }
}

TEST(Reader, EmptyFileKeepsTheFileName) {
  Story story;
  story.file("web.idx", "");
  story.closeAbout().check([&] {
    EXPECT_EQ(store.webFileName, story.path("web.idx"));
    EXPECT_EQ(store.webCount, 0);
  });
  story.run();
}

TEST(Reader, MoreLinesThanSlotsAreIgnored) {
  Story story;
  platform::seams().freeMemory = 2000000;  // capacity 2000: 2001 slots
  story.file("web.idx", records(2003));
  story.closeAbout().check([] {
    EXPECT_EQ(store.maxEntries, 2000);
    EXPECT_EQ(store.webCount, 2001);
  });
  story.run();
}

TEST(Reader, AFileThatCannotBeReadShowsTheErrorBox) {
  Story story;
  // Exists as a file of size 0, yet every read of it fails.
  std::filesystem::create_symlink("/proc/self/mem", story.path("web.idx"));
  story.closeAbout().answer(IDOK).check([] {
    // No file selector has run yet: the next one opens in the start folder.
    EXPECT_EQ(app.workDirectory, app.startDirectory);
    EXPECT_FALSE(app.workDirectory.empty());
  });
  story.run();
  ASSERT_EQ(story.boxes().size(), 1u);
  EXPECT_THAT(story.boxes()[0], ::testing::StartsWith("LinkDex v3.3 -  | Error #-"));
  EXPECT_THAT(story.boxes()[0],
              ::testing::HasSubstr("| Error #-3/Cannot read " + story.path("web.idx") + ": "));
  EXPECT_THAT(story.boxes()[0], ::testing::EndsWith("| MB_OK|MB_ICONINFORMATION | none -> IDOK"));
}

TEST(Reader, TheErrorBoxComesAfterCue2AndTheWorkFolderBecomesTheDialogs) {
  Story story;
  std::filesystem::create_symlink("/proc/self/mem", story.path("web.idx"));
  std::filesystem::create_directory(story.path("sub"));
  std::filesystem::create_symlink("/proc/self/mem", story.path("sub/bad.idx"));
  story.closeAbout()
      .answer(IDOK)
      .check([] {
        // No file dialog has handed back a folder yet: the start folder.
        EXPECT_EQ(app.workDirectory, app.startDirectory);
      })
      .press('r')
      .chooseFile(story.path("sub/bad.idx"))
      .answer(IDOK)
      .check([&] { EXPECT_EQ(app.workDirectory, story.path("sub") + "/"); });
  story.run();
  const auto all = story.all();
  const auto box = std::find_if(
      all.begin(), all.end(), [](const std::string& l) { return l.rfind("shown\tbox\t", 0) == 0; });
  ASSERT_NE(box, all.end());
  EXPECT_EQ(*(box - 1), "sound\tWAVE_2");
  EXPECT_EQ(story.cues(), "122");
}
