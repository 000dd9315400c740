// Find: the search prompt, the match rule through the whole index, the
// numbered list in the viewer and its temporary file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/index_store.h"
#include "harness.h"
#include "platform/testing.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

std::string sites() {
  std::string out;
  // The 0xc9 literal is split from "cole" because c is a hex digit and would be read as part of
  // the escape. In Windows-1252 that byte is a capital E with an acute accent, which the
  // lower-case UTF-8 key has to find.
  const char* rows[][3] = {
      {"Alpha", "http://www.alpha.com/", "search engine"},
      {"BETA", "http://beta.org/", "news"},
      {"\xc9"
       "cole",
       "http://ecole.fr/", "school"},
      {"\xfbgone", "http://www.gone.com", "deleted"},
  };
  for (auto& r : rows) out += record(r[0], r[1], r[2]) + "\r\n";
  return out;
}

// The numbers at the start of the lines Find listed.
std::vector<std::string> numbers(const std::string& listed) {
  std::vector<std::string> out;
  // Lines lie 247 bytes apart and start with a four-character number padded on the left. A tail of
  // fewer than 5 bytes is ignored.
  for (std::size_t at = 0; at + 5 <= listed.size(); at += 247) out.push_back(listed.substr(at, 4));
  return out;
}

}  // namespace

TEST(Find, ListsTheMatchesNumberedByTheirPlace) {
  // ".com " finds just the entry whose address ends in .com, where padding follows; Alpha's goes
  // on with a slash. " *" is not the wildcard but plain text, which no entry holds.
  const struct {
    int menuId;
    std::string key;
    std::vector<std::string> found;
  } cases[] = {
      {240, "*", {"   1", "   2", "   3", "   4"}},
      {241, "WWW", {"   1", "   4"}},
      {241, ".com ", {"   4"}},  // a trailing space matches the padding
      {240,
       "\xc3\xa9"
       "cole",
       {"   3"}},
      {240, "beta", {"   2"}},
      {242, "deleted", {"   4"}},
      {242, " *", {}},
  };
  for (const auto& c : cases) {
    Story story;
    story.file("web.idx", sites());
    std::string listed;
    story.closeAbout().menu(c.menuId).enterText(c.key);
    // Without a match no viewer opens, so a step for it would be left over. listed then stays
    // empty and yields no numbers.
    if (!c.found.empty()) {
      // The temporary file is read while the viewer is up, because it is gone once the program
      // ends.
      story.closeList("", 5, [&] { listed = fileBytes(story.path("Linkdex.tmp")); });
    }
    story.run();
    EXPECT_EQ(numbers(listed), c.found) << c.key;
    // One message comes from loading, four from the progress, and one more when nothing is found.
    EXPECT_EQ(story.events("message").size(), 1u + 4u + (c.found.empty() ? 1u : 0u)) << c.key;
    EXPECT_FALSE(fs::exists(story.path("Linkdex.tmp")));
  }
}

TEST(Find, ShowsProgressPerEntryAndChangesNothing) {
  Story story;
  story.file("web.idx", sites());
  // Lines of a choice list count from 0, so 2 is the third one, the address.
  story.closeAbout().press('f').pick(2).enterText("nothing like it").check([&] {
    EXPECT_EQ(store.webCount, 4);
    EXPECT_FALSE(store.webModified);
    EXPECT_EQ(store.currentFileName, "web.idx");
  });
  story.run();
  EXPECT_THAT(
      story.messages(),
      ElementsAre("WEB.IDX contains 4 items! (blue, 18, unseen)",
                  "CheckIng ... File #1 (dark red, 0)", "CheckIng ... File #2 (dark red, 0)",
                  "CheckIng ... File #3 (dark red, 0)", "CheckIng ... File #4 (dark red, 0)",
                  "No matches found! (red, 18)"));
  EXPECT_THAT(story.events("input"),
              ::testing::Contains(HasSubstr("Find [Web Sites]\t(will find each match in "
                                            "order/not case sensitive)\tEnter Address(*=ALL): ")));
  EXPECT_EQ(story.cues(), "1112");
}

TEST(Find, AnEmptyTextOrACancelledPromptEndsWithCueTwo) {
  Story story;
  story.file("web.idx", sites());
  story.closeAbout().menu(240).cancelInput().menu(240).enterText("");
  story.run();
  // Start-up gives "11" and each abandoned search adds "12".
  EXPECT_EQ(story.cues(), "111212");
  EXPECT_EQ(story.messages().size(), 1u);
}

TEST(Find, TooLittleRoomWritesNoFile) {
  Story story;
  story.file("web.idx", sites());
  // "www" is in two entries. The room given is 1513 bytes, one short of 2 * 245 + 1024 = 1514.
  platform::seams().freeDiskBytes = 2 * 245 + 1023;
  story.closeAbout().menu(241).enterText("www");
  story.run();
  EXPECT_EQ(story.messages().back(), "NOT enough room for TMP-file ... (dark red, 35)");
  EXPECT_TRUE(story.events("list").empty());
}

TEST(Find, APlantedLinkIsNeverWrittenThroughAndTheIndexStays) {
  Story story;
  story.file("web.idx", sites()).file("target.txt", "keep me");
  // The link bears the name of the list's temporary file, so a plain open for writing under that
  // name would empty target.txt.
  fs::create_symlink(story.path("target.txt"), story.path("Linkdex.tmp"));
  story.closeAbout().menu(240).enterText("*").answer(IDOK).check(
      [] { EXPECT_EQ(store.webCount, 4); });
  story.run();
  EXPECT_EQ(fileBytes(story.path("target.txt")), "keep me");
  ASSERT_EQ(story.boxes().size(), 1u);
  EXPECT_THAT(story.boxes()[0], HasSubstr("LinkDex v3.3 - Find | Error #-2/"));
}
