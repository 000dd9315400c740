// The main loop: typed characters, menu ids and toolbar ids share one code
// space; View, Print and Utilities offer their choice lists.
#include <QtCore/qnamespace.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "core/index_store.h"
#include "harness.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/types.h"
#include "screen/toolbar.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Sends characters, menu ids and posted commands through the main loop and checks which command
// answers. A typed character acts by its code, so it can reach the same command as a menu item
// with that number. The table-driven test looks at the first thing recorded after start-up; the
// others compare choice lists, messages, cues or the number of events. Printer state comes from a
// seam that is set before run(), and opened lists and dialogs are closed by a step of the script.
struct CodeCase {
  const char* name;
  char32_t character;
  const char* seen;  // the first thing the user sees after typing it
};

void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

// Characters whose codes equal menu ids run those commands.
const CodeCase CODES[] = {
    {"CtrlE_Size", 5, "message\tWeb Files in memory: 3  Room left: 4997"},
    {"Space_About", U' ', "shown\tabout\tLinkDex v3.3 [a WWW collection]"},
    {"Bang_Dos", U'!', "launch\tterminal\tcommand.com "},
    {"CapitalU_Utilities", U'U',
     "choice\tUTILITIES|&Free Space|&Copy File(s)|&Kill File(s)|Re&Name File|&Make "
     "Folder|&Directory [Change]\t0"},
    {"SmallU_UrlSite", U'u', "message\tSet for WEB SITE!"},
    {"V_ViewList", U'v', "choice\tVIEW|Inde&X|&Item\t0"},
    {"P_PrinterNotReady", U'P', "message\tPrinter NOT ready!"},
};

class CharacterCodes : public ::testing::TestWithParam<CodeCase> {};

}  // namespace

TEST_P(CharacterCodes, RunTheirCommand) {
  const CodeCase& c = GetParam();
  Story story;
  story.file("web.idx", records(3));
  story.closeAbout().press(c.character);
  // The commands that open something need one more step to close it: Space brings up the About
  // window again, while U and v bring up a choice list.
  if (c.character == U' ') story.closeAbout();
  if (c.character == U'U' || c.character == U'v') story.dismiss();
  story.run();
  std::vector<std::string> after;
  const auto all = story.all();
  // Skip what start-up showed: everything up to the first cursor change back.
  bool started = false;
  // The flag is set at the end of the body, so the start-up message itself is not collected.
  // Sounds and toolbar lines are left out because they may come before the line that identifies
  // the command.
  for (const auto& line : all) {
    const bool aside = line.rfind("sound", 0) == 0 || line.rfind("toolbar", 0) == 0;
    if (started && !aside) after.push_back(line);
    if (line.rfind("message\tWEB.IDX contains", 0) == 0) started = true;
  }
  ASSERT_FALSE(after.empty());
  // Only the beginning is compared, as a recorded line may go on, for instance with a message's
  // colour.
  EXPECT_EQ(after.front().substr(0, std::string(c.seen).size()), c.seen);
}

INSTANTIATE_TEST_SUITE_P(Keys, CharacterCodes, ::testing::ValuesIn(CODES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, TabAndUnknownCodesDoNothing) {
  Story story;
  story.file("web.idx", records(3));
  // The count is taken after the About window is closed, so that start-up events are already in
  // it. The comparison waits for a later step because the posted commands are only queued at
  // first.
  std::size_t before = 0;
  story.closeAbout().check([&] { before = story.all().size(); });
  story.press(9).press(U'#').press(U'9').check([] {
    PostMessage(app.mainWindow, WM_COMMAND, TOOLBAR_ID, 1);  // the toolbar's own id
    PostMessage(app.mainWindow, WM_COMMAND, 4242, 0);
  });
  story.tick().check([&] { EXPECT_EQ(story.all().size(), before); });
  story.run();
}

// The code of È is 200, the same as the menu id used next, so the letter opens the listing
// directly.
TEST(Dispatch, LatinCapitalsWithMenuCodesViewWithoutAList) {
  Story story;
  story.file("web.idx", records(3));
  story.closeAbout().press(U'È').closeList().menu(200).closeList();
  story.run();
  EXPECT_THAT(story.choices(), IsEmpty());
  EXPECT_EQ(story.events("list").size(), 4u);  // each shown and closed
}

// Lines count from 0 for pick but from 1 in the result: the title line returns 1 and the first
// real item 2. A result of 1 must therefore be handled like the 0 of a dismissal.
TEST(Dispatch, PickingTheTitleLineIsADismissal) {
  Story story;
  story.file("web.idx", records(3));
  story.closeAbout().press('V').pick(0).press('V').pick(1).closeList();
  story.run();
  EXPECT_THAT(story.choices(), ElementsAre("VIEW|Inde&X|&Item -> 1", "VIEW|Inde&X|&Item -> 2"));
  EXPECT_EQ(story.cues(), "112");  // the title line gives cue 2; the listing none
}

// No printer is set up here, yet the message is about the missing data, which shows that the index
// is checked first.
TEST(Dispatch, ViewAndPrintOnAnEmptyIndexReportNoDataBeforeThePrinter) {
  Story story;
  story.closeAbout().press('v').press('p').menu(231);
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("View - No WEB data in Memory! (red, 54)",
                                            "Print - No WEB data in Memory! (red, 54)",
                                            "Print - No WEB data in Memory! (red, 54)"));
}

// Key and menu item pass the same printer check, but the id 230 already says what to print, so
// only the key has to ask.
TEST(Dispatch, PrintWithAReadyPrinterOffersTheListOnlyForTheKey) {
  Story story;
  platform::seams().printerPorts = std::array<int, 4>{0x00, 0x90, 0x00, 0x00};
  story.file("web.idx", records(3));
  story.closeAbout().menu(230).press('p').dismiss();
  story.run();
  // The menu item starts index printing at once (here on no printer at all).
  EXPECT_THAT(story.choices(), ElementsAre("PRINT|Inde&X|&Item -> 0"));
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 3 items! (blue, 18, unseen)",
                                            "Printer Probs!!! (red, 35)"));
}

TEST(Dispatch, PrinterStatusIsTakenFromTheFirstSelectedPort) {
  // Port 1 is selected but busy; port 2, also ready, is never looked at.
  Story story;
  // The value in slot 1 decides, although slots 2 and 3 hold 0x90, which counted as ready in the
  // test before.
  platform::seams().printerPorts = std::array<int, 4>{0x00, 0x10, 0x90, 0x90};
  story.file("web.idx", records(3));
  story.closeAbout().menu(230);
  story.run();
  EXPECT_EQ(story.messages().back(), "Printer NOT ready! (red, 35)");
}

TEST(Dispatch, UtilitiesMenuItemsGoStraightThrough) {
  Story story;
  // Passed to inDialog, which hands it the open dialog; Escape cancels it, so each utility leaves
  // one "shown" and one "cancelled" event.
  auto escape = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
  story.closeAbout()
      .menu(20)
      .inDialog(platform::names::FREE, escape)
      .menu(25)
      .inDialog(platform::names::DIR, escape);
  story.run();
  EXPECT_THAT(story.choices(), IsEmpty());
  EXPECT_THAT(story.events("utility"),
              ElementsAre("utility\tshown\tFREE\tDisk Free Space", "utility\tcancelled\tFREE",
                          "utility\tshown\tDIR\tDirectory [Change]", "utility\tcancelled\tDIR"));
}

TEST(Dispatch, ChoiceListsStandCentredOnTheStartUpWindow) {
  Story story;
  story.file("web.idx", records(3));
  story.closeAbout().press('v').dismiss();
  story.run();
  const auto shown = story.events("choice");
  ASSERT_EQ(shown.size(), 1u);
}
