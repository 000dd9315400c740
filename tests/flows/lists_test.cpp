// The numbered listing of the current index in the list viewer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(IndexListing, NumberedLinesOfTheWholeIndexThenTheFileIsGone) {
  Story story;
  story.file("web.idx", records(10));
  std::string listed;
  story.closeAbout()
      .menu(200)
      .closeList("Linkdex.tmp", 11, [&] { listed = fileBytes(story.path("Linkdex.tmp")); })
      .check([&] { EXPECT_FALSE(fs::exists(story.path("Linkdex.tmp"))); });
  story.run();
  // Each line is a 5 character number field and a 242 byte record: 60 + 60 + 120 characters and
  // the line end of 2. The bytes were copied while the viewer was open, since the file is gone
  // once it closes.
  ASSERT_EQ(listed.size(), 10u * 247);
  EXPECT_EQ(listed.substr(0, 5), "   1 ");
  EXPECT_EQ(listed.substr(5, 242), records(1));
  // The tenth line starts at 9 * 247 = 2223. Its number is right-aligned in four places and
  // followed by a blank.
  EXPECT_EQ(listed.substr(9 * 247, 5), "  10 ");
  ASSERT_FALSE(story.listShown().empty());
  EXPECT_THAT(story.listShown().front(), ::testing::StartsWith("   1 Site 1"));
  EXPECT_THAT(story.events("list"), ::testing::Contains(HasSubstr("\t0\t0\t1024\t728\t11")));
}

TEST(IndexListing, AFullIndexEndsWithFiveThousandAndOne) {
  Story story;
  // Set before the run, because the number of entries that can be held depends on the free memory.
  platform::seams().freeMemory = 2'000'000'000;
  story.file("web.idx", records(5001));
  std::string listed;
  story.closeAbout()
      .press(200)  // the Latin-1 character 200 lists without the choice list
      .closeList("", 5002, [&] { listed = fileBytes(story.path("Linkdex.tmp")); });
  story.run();
  ASSERT_EQ(listed.size(), 5001u * 247);
  // Four digits fill the number field completely, so no leading blank remains and the records
  // still start at column 5.
  EXPECT_EQ(listed.substr(5000 * 247, 5), "5001 ");
}

TEST(IndexListing, RefusedWhileTheIndexIsModifiedEvenRightAfterASort) {
  Story story;
  story.file("web.idx", records(3));
  // The first pick sorts the index, which marks it as modified; the second asks for the listing,
  // which is answered by the box.
  story.closeAbout().menu(210).pick(1).press('v').pick(1).answer(IDOK);
  story.run();
  EXPECT_THAT(story.boxes(), ElementsAre("LinkDex v3.3 | Your WEB index has changed! WRITE it "
                                         "first. | MB_OK|MB_ICONINFORMATION | main -> IDOK"));
  // The refusal comes before any temporary file is created.
  EXPECT_FALSE(fs::exists(story.path("Linkdex.tmp")));
}

TEST(IndexListing, TooLittleRoomOnTheStartVolume) {
  Story story;
  // The listing takes 10 * 247 = 2470 bytes and 1024 more must be free. The first try, with 3493
  // bytes, is refused; the second, with 3494, succeeds.
  story.file("web.idx", records(10));
  story.closeAbout()
      .check([] { platform::seams().freeDiskBytes = 10 * 247 + 1023; })
      .menu(200)
      .check([] { platform::seams().freeDiskBytes = 10 * 247 + 1024; })
      .menu(200)
      .closeList();
  story.run();
  EXPECT_THAT(story.messages(),
              ::testing::Contains("NOT enough room for TMP-file ... (dark red, 35)"));
  EXPECT_EQ(story.events("list").size(), 2u);  // shown and closed once
}

TEST(IndexListing, APlantedLinkIsNeverWrittenThrough) {
  Story story;
  story.file("web.idx", records(2)).file("target.txt", "keep me");
  // The link occupies the listing's name before the command runs. Both the target's text and the
  // link itself must survive the refusal.
  fs::create_symlink(story.path("target.txt"), story.path("Linkdex.tmp"));
  story.closeAbout().menu(200).answer(IDOK);
  story.run();
  EXPECT_EQ(fileBytes(story.path("target.txt")), "keep me");
  EXPECT_TRUE(fs::is_symlink(story.path("Linkdex.tmp")));
  // Asserted first, because boxes()[0] needs at least one entry.
  ASSERT_EQ(story.boxes().size(), 1u);
  EXPECT_THAT(story.boxes()[0], HasSubstr("LinkDex v3.3 - View Index for Internet Web Sites | "
                                          "Error #-2/"));
}
