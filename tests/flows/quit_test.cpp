// Quit, About and Help: one question at most, the clean-up, the start-up
// folder made current again; the About box and the help file.
#include <QtCore/qnamespace.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/index_store.h"
#include "harness.h"
#include "platform/types.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The texts stand apart from the table because a later test, which clears a modified index and
// then quits, expects the Web one too.
const char* WEB_QUESTION = "DATA modified in WEB INDEX & NOT saved! Are you sure?";
const char* EMAIL_QUESTION = "DATA modified in E_MAIL INDEX & NOT saved! Are you sure?";

// One way of asking to quit. The modified flags are set before request runs, and question serves
// twice: as the text of the box to answer and as the text expected in the record of boxes.
struct QuitCase {
  const char* name;
  bool webModified, emailModified;
  std::function<void(Story&)> request;
  const char* question;  // nullptr: no question
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// QuitCase; without it a failure would print the case as raw bytes.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

// The first six ways ask even with nothing modified. The right button goes straight out unless an
// index is modified, on the toolbar as well. With both indexes modified only the Web question
// comes, so a Yes there ends the program without a word about the email index.
const QuitCase QUITS[] = {
    {"QKeyAsks", false, false, [](Story& s) { s.press('q'); }, "Quit! Are you sure?"},
    {"EscAsks", false, false, [](Story& s) { s.press(27); }, "Quit! Are you sure?"},
    {"BackspaceAsks", false, false, [](Story& s) { s.press(8); }, "Quit! Are you sure?"},
    {"MenuAsks", false, false, [](Story& s) { s.menu(8); }, "Quit! Are you sure?"},
    {"CloseBoxAsks", false, false, [](Story& s) { s.closeBox(); }, "Quit! Are you sure?"},
    {"AltF4Asks", false, false, [](Story& s) { s.altF4(); }, "Quit! Are you sure?"},
    {"RightButtonAsksNothing", false, false, [](Story& s) { s.rightClick(); }, nullptr},
    {"RightButtonOnTheToolbarAsksNothing", false, false, [](Story& s) { s.rightClickOn(900); },
     nullptr},
    {"BothModifiedAsksOnlyAboutWeb", true, true, [](Story& s) { s.press('x'); }, WEB_QUESTION},
    {"RightButtonStillAsksAboutEmail", false, true, [](Story& s) { s.rightClick(); },
     EMAIL_QUESTION},
    {"RightButtonOnTheToolbarStillAsksAboutEmail", false, true,
     [](Story& s) { s.rightClickOn(918); }, EMAIL_QUESTION},
};

class QuitRequests : public ::testing::TestWithParam<QuitCase> {};

}  // namespace

// Calls on the story queue steps that run() plays in order, which is why the answer can be given
// after the request and before anything has happened.
TEST_P(QuitRequests, AskAtMostOneQuestionAndYesEnds) {
  const QuitCase& c = GetParam();
  Story story;
  // The flags are set in a step of their own, after the About box has closed and before the
  // request is played.
  story.closeAbout().check([&] {
    store.webModified = c.webModified;
    store.emailModified = c.emailModified;
  });
  c.request(story);
  if (c.question) story.answer(IDYES, c.question);
  EXPECT_EQ(story.run(), 0);
  if (c.question) {
    // A recorded box reads title, text, buttons, then owner and answer. ElementsAre with a single
    // element also fails on a second question. The std::string has to come first, as two plain C
    // strings cannot be joined with +.
    EXPECT_THAT(story.boxes(), ElementsAre(std::string("LinkDex v3.3 | ") + c.question +
                                           " | MB_YESNO|MB_ICONQUESTION | main -> IDYES"));
  } else {
    EXPECT_THAT(story.boxes(), IsEmpty());
  }
  EXPECT_EQ(story.cues(), "11");  // About box, then quit
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Requests, QuitRequests, ::testing::ValuesIn(QUITS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Quit, NoFlashesTheCaptionTenTimesAndGoesOn) {
  Story story;
  story.file("web.idx", records(2));
  // Ticks waited during start-up are taken off, so that only the wait after the No is measured.
  // The steps hold this variable by reference and fill it during run().
  long before = 0;
  story.closeAbout().check([&] { before = platform::ticksWaited(); });
  // After a No the index must still be in memory and the window still there; the ten flashes take
  // ten ticks in all.
  story.closeBox().answer(IDNO).check([&] {
    EXPECT_EQ(store.webCount, 2);
    EXPECT_NE(app.mainWindow, nullptr);
    EXPECT_EQ(platform::ticksWaited() - before, 10);
  });
  EXPECT_EQ(story.run(), STILL_RUNNING);
  const auto flashes = story.events("flash");
  // An ASSERT, since back() on an empty list would be undefined. The last flash must leave the
  // caption in its normal state.
  ASSERT_EQ(flashes.size(), 10u);
  EXPECT_EQ(flashes.back(), "flash\tnormal");
}

TEST(Quit, MakesTheStartFolderCurrentAgain) {
  Story story;
  std::filesystem::create_directory(story.path("elsewhere"));
  // The current folder belongs to the whole process, so the step really moves the program away,
  // and the quit that follows has to bring it back.
  story.closeAbout()
      .check([&] { std::filesystem::current_path(story.path("elsewhere")); })
      .rightClick();
  EXPECT_EQ(story.run(), 0);
  EXPECT_EQ(std::filesystem::current_path().string(), story.folder());
}

// The right button asks only about a modified index, so its question proves that clearing the
// entries leaves webModified set. The No keeps the program running, hence STILL_RUNNING.
TEST(Quit, KlearOfAModifiedIndexStillWarns) {
  Story story;
  story.file("web.idx", records(2));
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('k')
      .answer(IDYES)
      .rightClick()
      .answer(IDNO, WEB_QUESTION);
  EXPECT_EQ(story.run(), STILL_RUNNING);
}

// The box shown at start-up has no owner; the one from the command belongs to the main window and
// needs a closeAbout() of its own.
TEST(About, TheCommandShowsTheBoxOwnedByTheMainWindow) {
  Story story;
  story.closeAbout().press('a').closeAbout();
  story.run();
  const auto abouts = story.events("about");
  ASSERT_EQ(abouts.size(), 2u);
  EXPECT_THAT(abouts[0], ::testing::EndsWith("\tnone"));
  EXPECT_THAT(abouts[1], ::testing::EndsWith("\tmain"));
}

TEST(Help, ContentsWithoutTheFileSaysSoInRed) {
  Story story;
  story.closeAbout().press('c');
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Can't find LINKDEX.HLP! (red, 35)"));
  EXPECT_THAT(story.events("launch"), IsEmpty());
  EXPECT_EQ(story.cues(), "12");
}

// Contents passes the file's name along; help on help leaves that field empty, which shows as two
// tabs in a row.
TEST(Help, ContentsOpensTheFileAndHelpOnHelpNeedsNone) {
  Story story;
  story.file("LINKDEX.HLP", "<html><body>Help</body></html>");
  story.closeAbout().menu(30).press('h');
  story.run();
  EXPECT_THAT(story.events("launch"), ElementsAre("launch\thelp\tLINKDEX.HLP\tHELP_INDEX",
                                                  "launch\thelp\t\tHELP_HELPONHELP"));
  EXPECT_THAT(story.messages(), IsEmpty());
}

// The install keeps a help file in its share folder for a program started
// outside the folder of its indexes; the current folder still comes first.
struct SharedHelpCase {
  const char* name;
  // Which of the two folders get a LINKDEX.HLP before the program starts.
  bool inCurrent, inShared;
  bool installed;      // false: run from a build folder, no share folder known
  const char* opened;  // shown file, relative to the start folder; nullptr: none
};

void PrintTo(const SharedHelpCase& c, std::ostream* os) { *os << c.name; }

class SharedHelp : public ::testing::TestWithParam<SharedHelpCase> {};

TEST_P(SharedHelp, TheCurrentFolderFirstThenTheInstallsShareFolder) {
  const SharedHelpCase& c = GetParam();
  Story story;
  // The folder is made in every case, so "NotAnInstall" differs from "OnlyShared" only in the
  // empty dataFolder: the shared file exists there but must not be found.
  std::filesystem::create_directories(story.path("share"));
  platform::seams().dataFolder = c.installed ? story.path("share") : "";
  if (c.inCurrent) story.file("LINKDEX.HLP", "<p>here</p>");
  if (c.inShared) story.file("share/LINKDEX.HLP", "<p>installed</p>");
  story.closeAbout().press('c');
  story.run();
  if (c.opened) {
    // A file in the current folder is opened by its bare name, one in the share folder by its full
    // path. "Both" thus expects LINKDEX.HLP alone, "OnlyShared" the start folder's path with
    // share/LINKDEX.HLP behind it.
    const std::string shown =
        std::string(c.opened) == "LINKDEX.HLP" ? c.opened : story.path(c.opened);
    EXPECT_THAT(story.events("launch"), ElementsAre("launch\thelp\t" + shown + "\tHELP_INDEX"));
    EXPECT_THAT(story.messages(), IsEmpty());
  } else {
    EXPECT_THAT(story.events("launch"), IsEmpty());
    EXPECT_THAT(story.messages(), ElementsAre("Can't find LINKDEX.HLP! (red, 35)"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Help, SharedHelp,
    ::testing::Values(SharedHelpCase{"OnlyShared", false, true, true, "share/LINKDEX.HLP"},
                      SharedHelpCase{"Both", true, true, true, "LINKDEX.HLP"},
                      SharedHelpCase{"NotAnInstall", false, true, false, nullptr},
                      SharedHelpCase{"Neither", false, false, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });
