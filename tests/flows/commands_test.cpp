// The small commands: Size, Klear, Bubble, the kind switches, DOS, and the
// checks in front of Input, Modify, Find and Sort.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/index_store.h"
#include "harness.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/types.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays short scripts against the small commands and compares what the user would see and hear:
// messages with their colour, boxes, choice lists, launches and cues. The commands work on the
// current kind of index, Web or E-Mail, so several scripts switch the kind between two runs of the
// same command. Index files and platform seams are set up before run(), because start-up already
// reads them. Exact message lists therefore include the "contains" line of each file loaded, and
// cue strings begin with the start-up sounds.
TEST(Size, ReportsCountAndRoomLeft) {
  Story story;
  story.file("web.idx", records(12));
  story.closeAbout().press('z');
  story.run();
  EXPECT_EQ(story.messages().back(), "Web Files in memory: 12  Room left: 4988 (blue, 54)");
  EXPECT_EQ(story.cues(), "111");
}

// Room left is the capacity less the count, with no stop at zero: 2000 - 2000 gives 0 and 2000 -
// 2001 gives -1. The file with one record too many is still loaded whole.
TEST(Size, AFullIndexHasNoRoomAndOneMoreShowsMinusOne) {
  Story story;
  platform::seams().freeMemory = 2000000;  // capacity 2000
  story.file("web.idx", records(2000)).file("email.idx", records(2001));
  story.closeAbout().press('z').press('e').press('Z');
  story.run();
  const auto m = story.messages();
  EXPECT_THAT(m, ::testing::Contains("Web Files in memory: 2000  Room left: 0 (blue, 54)"));
  EXPECT_THAT(m, ::testing::Contains("E-Mail Files in memory: 2001  Room left: -1 (blue, 54)"));
}

TEST(Size, OnAnEmptyIndexReportsNoData) {
  Story story;
  story.closeAbout().press('z').press('e').menu(5);
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Size - No WEB data in Memory! (red, 54)",
                                            "Set for E-MAIL ADDRESS! (dark red, 35)",
                                            "Size - No E-MAIL data in Memory! (red, 54)"));
  // Start-up gives 1, Size without data 2, the switch to E-Mail 1, and Size without data 2 again.
  // Menu id 5 runs the same command as the key.
  EXPECT_EQ(story.cues(), "1212");
}

// Klear empties the count and the file name of the kind, but leaves currentFileName and
// webModified alone. Code that runs after it can therefore meet a current name without any
// entries. The one message expected is from start-up, as Klear reports nothing itself.
TEST(Klear, YesEmptiesTheIndexButKeepsCurrentFileNameAndModifiedFlag) {
  Story story;
  story.file("web.idx", records(5));
  story.closeAbout().check([] { store.webModified = true; }).press('k').answer(IDYES).check([&] {
    EXPECT_EQ(store.webCount, 0);
    EXPECT_EQ(store.webFileName, "");
    EXPECT_EQ(store.currentFileName, story.path("web.idx"));
    EXPECT_TRUE(store.webModified);
  });
  story.run();
  EXPECT_THAT(story.boxes(), ElementsAre("LinkDex v3.3 - Klear | Klear WEB.IDX from Memory? | "
                                         "MB_YESNO|MB_ICONQUESTION | main -> IDYES"));
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 5 items! (blue, 18, unseen)"));
}

TEST(Klear, NoChangesNothing) {
  Story story;
  story.file("web.idx", records(5));
  story.closeAbout().menu(6).answer(IDNO).check([] { EXPECT_EQ(store.webCount, 5); });
  story.run();
  // The start-up with a web.idx accounts for "11", so the declined Klear adds 1 and then 2.
  EXPECT_EQ(story.cues(), "1112");
}

// A switch of kind takes currentFileName from the name stored for that kind. Klear has blanked
// webFileName, so going to E-Mail and back replaces the name that Klear had left standing with an
// empty one.
TEST(Klear, ThenTheToolbarSwitchTwiceLeavesNoCurrentFileName) {
  Story story;
  story.file("web.idx", records(5));
  story.closeAbout().press('k').answer(IDYES).check([] {
    PostMessage(app.mainWindow, WM_COMMAND, 900, 1);
    PostMessage(app.mainWindow, WM_COMMAND, 900, 1);
  });
  // This has to be a step of its own: PostMessage only queues the two switches, and they are not
  // handled until the earlier check has returned to the program's loop.
  story.check([] { EXPECT_EQ(store.currentFileName, ""); });
  story.run();
  EXPECT_THAT(story.messages(), ::testing::IsSupersetOf({"Set for E-MAIL ADDRESS! (dark red, 35)",
                                                         "Set for Web SITE! (dark red, 35)"}));
}

// Bubble help is on at the start, so the first press turns it off. The flag and the check mark of
// menu item 7 must change together, whether the key or the menu is used.
TEST(Bubble, TogglesTheFlagAndItsCheckMark) {
  Story story;
  story.closeAbout()
      .press('b')
      .check([] {
        EXPECT_FALSE(app.bubbleHelp);
        EXPECT_FALSE(isMenuItemChecked(app.mainMenu, 7));
      })
      .menu(7)
      .check([] {
        EXPECT_TRUE(app.bubbleHelp);
        EXPECT_TRUE(isMenuItemChecked(app.mainMenu, 7));
      });
  story.run();
  EXPECT_THAT(story.messages(), IsEmpty());
}

TEST(Kinds, MenuKeysAndToolbarSwitchWithTheirOwnTexts) {
  Story story;
  story.file("web.idx", records(2)).file("email.idx", records(1));
  // Returns the check instead of running it, as the state is to be read when the script gets
  // there. The flag is captured by value because the parameter is gone by then.
  auto marks = [](bool web) {
    return [web] {
      EXPECT_EQ(store.currentKind, web ? IndexKind::Web : IndexKind::Email);
      EXPECT_EQ(store.currentFileName, web ? store.webFileName : store.emailFileName);
      EXPECT_EQ(isMenuItemChecked(app.mainMenu, 10), web);
      EXPECT_EQ(isMenuItemChecked(app.mainMenu, 11), !web);
    };
  };
  story.closeAbout()
      .menu(11)
      .check(marks(false))
      .press('u')
      .check(marks(true))
      .press('u')
      .check(marks(true))  // already Web: still says so
      .press('E')
      .check(marks(false))
      .press('_')
      .check(marks(true))
      .menu(10)
      .check(marks(true));
  // Command 900 flips the kind, unlike ids 10 and 11, which each set a fixed one. Sent twice from
  // Web, it goes to E-Mail and back.
  story.check([] { PostMessage(app.mainWindow, WM_COMMAND, 900, 1); }).check(marks(false));
  story.check([] { PostMessage(app.mainWindow, WM_COMMAND, 900, 1); }).check(marks(true));
  story.run();
  const std::vector<std::string> all = story.messages();
  // The first two messages report the two files loaded at start-up and are skipped. The last text
  // differs on purpose of the comparison: the toolbar says "Web SITE" where keys and menu say "WEB
  // SITE".
  EXPECT_THAT(
      std::vector<std::string>(all.begin() + 2, all.end()),
      ElementsAre("Set for E-MAIL ADDRESS! (dark red, 35)", "Set for WEB SITE! (dark red, 35)",
                  "Set for WEB SITE! (dark red, 35)", "Set for E-MAIL ADDRESS! (dark red, 35)",
                  "Set for WEB SITE! (dark red, 35)", "Set for WEB SITE! (dark red, 35)",
                  "Set for E-MAIL ADDRESS! (dark red, 35)", "Set for Web SITE! (dark red, 35)"));
}

TEST(Dos, OpensTheTerminalWithoutWaitingOrReporting) {
  Story story;
  story.closeAbout().press('d').press('!');
  story.run();
  EXPECT_THAT(story.events("launch"),
              ElementsAre("launch\tterminal\tcommand.com ", "launch\tterminal\tcommand.com "));
  EXPECT_THAT(story.messages(), IsEmpty());
  EXPECT_EQ(story.cues(), "1");
}

// The missing terminal is simulated by a seam set before the script runs. Failure adds cue 2,
// while a successful launch adds no cue at all.
TEST(Dos, WithoutATerminalProgramSaysSoInRed) {
  Story story;
  platform::seams().noTerminal = true;
  story.closeAbout().press('d');
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("No terminal program found! (red, 35)"));
  EXPECT_EQ(story.cues(), "12");
}

TEST(Input, OnAnEmptyIndexAsksToStartANewFile) {
  Story story;
  story.closeAbout().press('i').answer(IDNO).press('e').press('I').answer(IDYES);
  story.run();
  EXPECT_THAT(story.boxes(),
              ElementsAre("LinkDex v3.3 - INPUT Web | No WEB data in memory! Start new file? | "
                          "MB_YESNO|MB_ICONQUESTION | main -> IDNO",
                          "LinkDex v3.3 - INPUT E-Mail | No E-MAIL data in memory! Start new "
                          "file? | MB_YESNO|MB_ICONQUESTION | main -> IDYES"));
}

TEST(Input, WithEntriesGoesStraightOnWithoutAQuestion) {
  Story story;
  story.file("web.idx", records(2));
  story.closeAbout().menu(12);
  story.run();
  EXPECT_THAT(story.boxes(), IsEmpty());
}

// The list field holds the choice list as the Story records it: the title first, then the items,
// parted by bars and with their & marks. The result follows after an arrow, and 0 stands for a
// dismissal.
struct FieldCase {
  const char* name;
  char key;
  const char* list;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldChoices : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldChoices, KeyAsksForTheFieldAndADismissalSoundsCue2) {
  Story story;
  story.file("web.idx", records(5));
  story.closeAbout().press(static_cast<char32_t>(GetParam().key)).dismiss();
  story.run();
  EXPECT_THAT(story.choices(), ElementsAre(std::string(GetParam().list) + " -> 0"));
  EXPECT_EQ(story.cues(), "112");
}

// The last argument makes the name part of the test name, which GoogleTest requires to be unique
// and limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, FieldChoices,
                         ::testing::Values(FieldCase{"Modify", 'm', "MODIFY|&Name|&Address"},
                                           FieldCase{"Find", 'f', "FIND|&Name|&Address|&What?"},
                                           FieldCase{"Sort", 's', "SORT ON|&Name|&Address"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST, so it runs once and not for each FieldCase. The menu id already carries the field:
// 221 and 242 lead to a text prompt, and 210 to the sort order.
TEST(FieldChoices, MenuItemsNameTheFieldWithoutAList) {
  Story story;
  story.file("web.idx", records(5));
  // Each goes straight to its own first question.
  story.closeAbout().menu(221).cancelInput().menu(242).cancelInput().menu(210).dismiss();
  story.run();
  // Only Sort's own question of the order comes up; no field list.
  EXPECT_THAT(story.choices(), ElementsAre("SORT Order|&Ascending|&Descending -> 0"));
  EXPECT_THAT(story.events("input"),
              ::testing::Contains(::testing::HasSubstr("Enter Address(*=ALL): ")));
  EXPECT_THAT(story.events("input"),
              ::testing::Contains(::testing::HasSubstr("Enter What?(*=ALL): ")));
}

// The check for data comes before the field list. If a list came up here, the script would have no
// step to answer it.
TEST(FieldChoices, EmptyIndexReportsNoDataForEachCommand) {
  Story story;
  story.closeAbout().press('m').press('f').press('s');
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Modify - No WEB data in Memory! (red, 54)",
                                            "Find - No WEB data in Memory! (red, 54)",
                                            "Sort - No WEB data in Memory! (red, 54)"));
}

// One record is enough to pass the check for data but not this one, which comes before the
// question of the order.
TEST(Sort, NeedsAtLeastTwoItems) {
  Story story;
  story.file("web.idx", records(1));
  story.closeAbout().menu(211);
  story.run();
  EXPECT_EQ(story.messages().back(), "Sort - Needs at least 2 items to SORT! (red, 35)");
  EXPECT_THAT(story.choices(), IsEmpty());
}
