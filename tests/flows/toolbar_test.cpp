// The toolbar and the two kinds of help: each button runs the command its
// key runs, the bubble texts and their stand-in in the message line, and the
// menus' and choice lists' help texts.
#include "platform/toolbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QToolTip>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "harness.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/types.h"
#include "screen/toolbar.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;

namespace {

// Checks that each toolbar button listed in BUTTONS has the same effect as its key, and which help
// text appears where. For a row of BUTTONS, runWith plays the program once by key and once by
// button, finish answers what the command puts up, and afterStart cuts each record down to what
// can be compared. The other tests mostly script a Story of their own, for the first button, the
// bubbles and the menu help. Where help is timed, one step saves platform::ticksWaited() and a
// later reading is compared with it, so the order of the steps matters.
struct ButtonCase {
  const char* name;
  int id;
  char32_t key;                        // the key that runs the same command
  std::function<void(Story&)> finish;  // answers what the command puts up
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name << " (" << c.id << ")"; }

// Fills finish for commands that leave nothing open. An empty std::function would throw when
// runWith calls it.
void nothing(Story&) {}
void cancelFile(Story& s) { s.cancelFile(); }

// Each finish has to fit what its command opens: a file selector for Read and LoadAscii, a
// question for Input and Quit, a list for Utilities, a box for About. Button 900 has no row
// because it switches the kind back and forth and has its own test. Keys 13 and 14 are control
// codes, so they are written as numbers.
const ButtonCase BUTTONS[] = {
    {"Read", 901, U'r', cancelFile},
    {"Write", 902, U'w', nothing},
    {"View", 903, U'v', nothing},
    {"Print", 904, U'p', nothing},
    {"Size", 905, U'z', nothing},
    {"Klear", 906, U'k', nothing},
    {"Input", 907, U'i', [](Story& s) { s.answer(IDNO); }},
    {"Modify", 908, U'm', nothing},
    {"Find", 909, U'f', nothing},
    {"Sort", 910, U's', nothing},
    {"Utilities", 911, U'U', [](Story& s) { s.dismiss(); }},
    {"About", 912, U'a', [](Story& s) { s.closeAbout(); }},
    {"Dos", 913, U'd', nothing},
    {"ToClipboard", 914, 13, nothing},
    {"FromClipboard", 915, 14, nothing},
    {"Contents", 916, U'c', nothing},
    {"LoadAscii", 917, U'l', cancelFile},
    {"Quit", 918, U'q', [](Story& s) { s.answer(IDNO); }},
};

// What the program showed after start-up, without the sounds.
std::vector<std::string> afterStart(const Story& story) {
  std::vector<std::string> after;
  bool started = false;
  for (const auto& line : story.all()) {
    // rfind with position 0 is a test for "starts with": it can match at the first character only.
    if (started && line.rfind("sound", 0) != 0) {
      // Each story has a folder of its own.
      std::string same = line;
      // Replaces every occurrence of the folder's path. The loop ends because the word put in does
      // not contain the path, so each turn leaves one fewer to find.
      for (std::size_t at; (at = same.find(story.folder())) != std::string::npos;) {
        same.replace(at, story.folder().size(), "FOLDER");
      }
      after.push_back(same);
    }
    // Set after the line has been looked at, so the toolbar line itself is left out and the result
    // begins with the line after it.
    if (line.rfind("toolbar", 0) == 0) started = true;
  }
  // Stays empty when no toolbar line was recorded, which the test's ASSERT_FALSE on byKey then
  // reports.
  return after;
}

// Plays the program from its start with a Story of its own, so the key's run and the button's run
// both begin at the same point and differ only in how the command is given.
std::vector<std::string> runWith(const ButtonCase& c, bool byButton) {
  Story story;
  story.closeAbout();
  if (byButton) {
    story.button(c.id);
  } else {
    story.press(c.key);
  }
  // Has to follow the key or button, since the story's steps are played in the order they were
  // added.
  c.finish(story);
  story.run();
  return afterStart(story);
}

class ToolbarButtons : public ::testing::TestWithParam<ButtonCase> {};

}  // namespace

TEST_P(ToolbarButtons, RunWhatTheirKeyRuns) {
  const ButtonCase& c = GetParam();
  const auto byKey = runWith(c, false);
  const auto byButton = runWith(c, true);
  // Two empty records would be equal and prove nothing, so the key's run must have shown something
  // first.
  ASSERT_FALSE(byKey.empty()) << "the key shows something";
  EXPECT_EQ(byButton, byKey);
}

// The name becomes part of the test's name, where spaces and punctuation are not allowed; this is
// why the rows are called ToClipboard and FromClipboard.
INSTANTIATE_TEST_SUITE_P(Toolbar, ToolbarButtons, ::testing::ValuesIn(BUTTONS),
                         [](const auto& info) { return std::string(info.param.name); });

// The bar from left to right: each record's command, picture and bubble
// text, separators where the groups part (command 0, no text).
TEST(Toolbar, TheTwentyFourRecordsInTheirOrder) {
  // For a button the image is the command less 900: Read at position 3 has command 901 and image
  // 1. Five separators and nineteen buttons make up the 24 rows.
  const struct {
    int command;
    int image;
    const char* text;
  } rows[24] = {
      {0, 0, ""},
      {900, 0, "URL"},
      {0, 0, ""},
      {901, 1, "Read"},
      {902, 2, "Write"},
      {903, 3, "View"},
      {904, 4, "Print"},
      {905, 5, "Size"},
      {906, 6, "Clear"},
      {0, 0, ""},
      {907, 7, "Input"},
      {908, 8, "Modify"},
      {909, 9, "Find"},
      {910, 10, "Sort"},
      {0, 0, ""},
      {911, 11, "Utils"},
      {912, 12, "About"},
      {913, 13, "DOS"},
      {914, 14, "to Clipboard"},
      {915, 15, "from Clipboard"},
      {0, 0, ""},
      {916, 16, "Help"},
      {917, 17, "ASCII"},
      {918, 18, "Exit"},
  };
  // The story is never run; the records and texts can be read without a window. The kind matters
  // for command 900, whose text is "URL" for Web and "Email" for e-mail.
  Story story;  // the kind in memory is Web
  // The size is part of the type, so a bar with more or fewer records would not compile here, and
  // i stays within rows too.
  const std::array<TBBUTTON, 24>& records = toolbarButtons();
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("position " + std::to_string(i));
    const TBBUTTON& r = records[i];
    const bool separator = rows[i].command == 0;
    EXPECT_EQ(r.idCommand, rows[i].command);
    EXPECT_EQ(r.iBitmap, rows[i].image);
    EXPECT_EQ(r.iString, rows[i].image) << "no strings: the index follows the image";
    EXPECT_EQ(r.fsState, TBSTATE_ENABLED);
    EXPECT_EQ(r.fsStyle, separator ? TBSTYLE_SEP : TBSTYLE_BUTTON);
    EXPECT_EQ(r.dwData, 0u);
    // Only buttons are asked for a text; the empty strings in the separator rows are not compared.
    if (!separator) {
      EXPECT_EQ(toolbarButtonText(r.idCommand), rows[i].text);
    }
  }
}

TEST(Toolbar, TheFirstButtonTogglesTheKind) {
  Story story;
  story.closeAbout().button(900).check([] {
    EXPECT_EQ(store.currentKind, IndexKind::Email);
    EXPECT_EQ(app.commandCode, 900);
  });
  // The second press has to lead back to Web, which tells a toggle from a command that merely sets
  // e-mail.
  story.button(900).check([] { EXPECT_EQ(store.currentKind, IndexKind::Web); });
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Set for E-MAIL ADDRESS! (dark red, 35)",
                                            "Set for Web SITE! (dark red, 35)"));
}

TEST(Toolbar, TheToolbarsOwnIdRunsNothing) {
  Story story;
  story.closeAbout().check([] {
    // Posted messages are handled in order, so 999 is dealt with before 905. Anything it showed
    // would stand ahead of the Size message, and the Size message proves that the queue was worked
    // through.
    PostMessage(app.mainWindow, WM_COMMAND, 999, 1);
    PostMessage(app.mainWindow, WM_COMMAND, 905, 1);
  });
  story.run();
  // Only the Size that followed it.
  EXPECT_THAT(story.messages(), ElementsAre("Size - No WEB data in Memory! (red, 54)"));
}

TEST(Bubbles, TheFirstButtonsTextFollowsTheKind) {
  Story story;
  story.closeAbout().restOn(900).check([] {
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "URL");
  });
  // The kind changes between the two rests on 900, so the bubble's text has to be looked up when
  // it is shown and not once when the bar is built.
  story.restOn(901).press(U'e').restOn(900).restOn(918);
  story.run();
  EXPECT_THAT(story.events("bubble"),
              ElementsAre("bubble\tURL", "bubble\tRead", "bubble\tEmail", "bubble\tExit"));
  EXPECT_THAT(story.messages(), ElementsAre("Set for E-MAIL ADDRESS! (dark red, 35)"))
      << "bubbles leave the message line alone";
}

TEST(Bubbles, WithBubbleOffTheTextStandsInTheMessageLineForNineTicks) {
  Story story;
  long before = 0;
  story.closeAbout().press(U'b').check([&] {
    EXPECT_FALSE(app.bubbleHelp);
    // Read after the key has switched the bubbles off, so that only the wait for the next help
    // text is counted.
    before = platform::ticksWaited();
  });
  story.restOn(914).check([&] {
    EXPECT_EQ(platform::ticksWaited() - before, 9);
    EXPECT_FALSE(QToolTip::isVisible());
  });
  story.press(U'e').restOn(900);
  story.run();
  EXPECT_TRUE(story.events("bubble").empty());
  // The number in brackets is the count of ticks. Switching the bubbles off adds no message of its
  // own, so the list starts with the button's text.
  EXPECT_THAT(story.messages(),
              ElementsAre("to Clipboard (dark red, 9)", "Set for E-MAIL ADDRESS! (dark red, 35)",
                          "Email (dark red, 9)"));
}

TEST(MenuHelp, AnItemsTextStandsForNineTicks) {
  Story story;
  // Resting on an item shows its help without running it; otherwise the commands' own messages
  // would be in the list as well.
  story.closeAbout().hoverMenu(221).hoverMenu(8).hoverMenu(13);
  story.run();
  EXPECT_THAT(
      story.messages(),
      ElementsAre("Modify - search on Address (dark red, 9)", "Exit/Quit/Alt+F4 (dark red, 9)",
                  "Send URL or Email address to Clipboard (dark red, 9)"));
}

TEST(MenuHelp, SeparatorsAndAClosingMenuShowNothing) {
  Story story;
  long before = 0;
  story.closeAbout().check([&] { before = platform::ticksWaited(); });
  story.hoverMenu(0).check([] {
    // Sends the closing signal by hand for every popup below the main widget, nested ones
    // included.
    for (QMenu* m : platform::detail::mainWidget()->findChildren<QMenu*>()) emit m->aboutToHide();
  });
  // No tick may pass from before the separator until after the menus closed: a help text, even an
  // empty one, would have added nine.
  story.check([&] { EXPECT_EQ(platform::ticksWaited(), before); });
  story.run();
  EXPECT_TRUE(story.messages().empty());
}

TEST(MenuHelp, APopupTitleLeavesTheLineEmptyForNineTicks) {
  Story story;
  long before = 0;
  story.closeAbout().check([&] {
    before = platform::ticksWaited();
    QAction* view = nullptr;
    for (QMenu* m : platform::detail::mainWidget()->findChildren<QMenu*>()) {
      for (QAction* a : m->actions()) {
        // Asks for a popup as well as the text, since it is the title of a popup that is wanted
        // and not an ordinary item.
        if (a->menu() && a->text() == "<&V>iew") view = a;
      }
    }
    ASSERT_NE(view, nullptr);
    // The hover is handled inside this call, wait included, so the ticks can be compared on the
    // next line.
    view->hover();
    EXPECT_EQ(platform::ticksWaited() - before, 9);
  });
  story.run();
  // The text before the brackets is empty: the line is cleared for the nine ticks and not left as
  // it was.
  EXPECT_THAT(story.messages(), ElementsAre(" (dark red, 9)"));
}

TEST(MenuHelp, AChoiceListsLinesShowNoHelpOfTheirOwn) {
  // The lines are numbered 1, 2, 3, but those are not command ids: each
  // line leaves the message line empty for the nine ticks, and a menu
  // command's help is still its own.
  struct Case {
    char32_t key;
    int lines;
  };
  const Case cases[] = {{U's', 3}, {U'v', 3}, {U'f', 4}, {U'm', 3}, {U'U', 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, static_cast<char>(c.key)));
    Story story;
    story.file("web.idx", records(3)).closeAbout();
    std::size_t before = 0;
    // Counted within the script, after the start-up messages and before the key, so that the
    // comparison covers only what the list and the menu item show.
    story.check([&] { before = story.messages().size(); }).press(c.key);
    for (int line = 0; line < c.lines; ++line) story.highlight(line);
    // Comes after the list is closed, to show that command ids still find their help text once the
    // list's line numbers have been in use.
    story.dismiss().hoverMenu(210);
    story.run();
    const std::vector<std::string> all = story.messages();
    // Stepping past the end of the vector below would be undefined, so a record that is too short
    // stops here.
    ASSERT_GE(all.size(), before);
    std::vector<std::string> seen(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // With three lines, as for 's', this makes three empty texts followed by the help of item 210,
    // four messages in all.
    std::vector<std::string> expected(static_cast<std::size_t>(c.lines), " (dark red, 9)");
    expected.push_back("Sort on Name (dark red, 9)");
    EXPECT_EQ(seen, expected);
  }
}
