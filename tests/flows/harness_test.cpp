// The scripted user itself: it drives real platform pieces end to end, and a
// wait the script did not expect fails the test with a message naming it.
#include "harness.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>

#include "core/index_store.h"
#include "dlgpack/dlgpack.h"
#include "platform/internal.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;

// Pressing 'k' with two records loaded raises a message box when no step is left to answer it.
// EXPECT_NONFATAL_FAILURE passes only if the block yields exactly one non-fatal failure containing
// the given text, so run() has to report the stray wait once and then return.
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

// The reverse mismatch: 'z' opens no box here, so a step that needs a modal wait meets the message
// loop instead. The failure text must name both the step and the window.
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

// Both sides are modal here, so telling modal waits from message-loop waits is not enough: the
// answer step has to turn down a widget of another kind.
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
  long realBefore = 0;
  // The lambdas run only inside run(), so the locals they capture must outlive it. The start
  // values are taken after About closes, which keeps waits during start-up out of the differences.
  story.closeAbout().check([&] {
    before = platform::ticksWaited();
    realBefore = platform::realMsWaited();
  });
  story.press('u').check([&] {
    EXPECT_EQ(platform::ticksWaited() - before, 35);  // "Set for WEB SITE!" stands 35 ticks
    EXPECT_EQ(platform::realMsWaited(), realBefore);
  });
  story.run();
}

TEST(Harness, ANarrowWindowDrawsNoMessageYetStillWaits) {
  Story story;
  story.file("web.idx", records(2));
  // The window is narrowed before 'z' asks for the message, so the text is still traced but marked
  // unseen. Its two counts add up to 5000: 2 loaded and 4998 free.
  story.closeAbout()
      .check([] { platform::detail::mainWidget()->resize(150, 400); })
      .tick()
      .press('z');
  story.run();
  EXPECT_EQ(story.messages().back(), "Web Files in memory: 2  Room left: 4998 (blue, 54, unseen)");
}

// The library's file selector, list viewer and string prompt, driven through
// their real widgets while the program waits in them.
TEST(Harness, ChoosesFilesClosesListsAndTypesIntoPrompts) {
  Story story;
  story.file("notes.txt", "first line\nsecond\n");
  // The odd start values prove that a call wrote its result: an empty string at the end cannot
  // come from a check that never ran.
  std::string folder, name, typed, cancelled = "not yet", saveName = "not yet";
  std::int32_t kind = -1;
  // Each library call blocks inside its check until the modal step after it has acted, so the
  // pairs must keep this order. Once chooseFile is done, folder and name are filled for the LIST
  // call.
  story.closeAbout()
      .check([&] {
        // Starting in another folder means that choosing by whole path has to change folder as
        // well as name.
        folder = story.folder() + "/elsewhere/";
        std::filesystem::create_directory(folder);
        kind = FILESELECT(folder, name, "Load ASCII", "*", 1024, 60, FILESELECT_OPEN);
      })
      .chooseFile(story.path("notes.txt"), "Load ASCII")
      .check([&] { LIST(0, 0, 1024, 728, RGB(255, 255, 0), RGB(0, 0, 0), folder + name, 3); })
      .closeList("notes.txt", 3)
      .check([&] {
        std::string buffer = "1";
        typed = INPUT_STRING("View Item [Web Sites]", "[between 1 - 12]", "Enter Item #", buffer, 2,
                             150, 102);
      })
      .enterText("12\u0142")
      .check([&] {
        std::string buffer;
        cancelled =
            INPUT_STRING("Find [Web Sites]", "hint", "Enter Name(*=ALL): ", buffer, 60, 800, 102);
      })
      .cancelInput()
      .check([&] {
        std::string where = story.folder();
        std::string chosen = "old";
        FILESELECT(where, chosen, "Write [Web Sites]", "*", 1024, 60, FILESELECT_SAVE);
        saveName = chosen;
      })
      .cancelFile(true);
  story.run();
  EXPECT_EQ(folder, story.folder() + "/");
  EXPECT_EQ(name, "notes.txt");
  EXPECT_EQ(kind, FILE_KIND_ORDINARY);
  // The file has two lines although LIST was told 3: the rows come from the file, the traced count
  // from the caller.
  EXPECT_THAT(story.listShown(), ElementsAre("first line", "second"));
  EXPECT_EQ(typed, "12");
  EXPECT_EQ(cancelled, "");
  EXPECT_EQ(saveName, "");
  EXPECT_THAT(story.events("list"),
              ElementsAre("list\tshown\t" + story.path("notes.txt") + "\t0\t0\t1024\t728\t3",
                          "list\tclosed\t" + story.path("notes.txt")));
  EXPECT_THAT(
      story.events("input"),
      ElementsAre("input\tshown\tView Item [Web Sites]\t[between 1 - 12]\tEnter Item #\t1\t2",
                  "input\tentered\t12",
                  "input\tshown\tFind [Web Sites]\thint\tEnter Name(*=ALL): \t\t60",
                  "input\tcancelled"));
  EXPECT_EQ(story.events("fileselect").back(), "fileselect\tcancelled");
}

TEST(Harness, ADialogOtherThanTheOneExpectedFailsTheTestNamingBoth) {
  EXPECT_NONFATAL_FAILURE(
      {
        Story story;
        story.closeAbout()
            .check([&] {
              std::string folder = story.folder(), name;
              FILESELECT(folder, name, "Read [Web Sites]", "*", 1024, 60, FILESELECT_OPEN);
            })
            .closeList();
        story.run();
      },
      "the program waits at the file selector 'Read [Web Sites]', but the script expects the list "
      "viewer, closed");
  // Here the step does fit a file selector, so it is the comparison of titles that has to fail.
  EXPECT_NONFATAL_FAILURE(
      {
        Story story;
        story.file("web.idx", "");
        story.closeAbout()
            .check([&] {
              std::string folder = story.folder(), name;
              FILESELECT(folder, name, "Read [Web Sites]", "*", 1024, 60, FILESELECT_OPEN);
            })
            .chooseFile("web.idx", "Write [Web Sites]");
        story.run();
      },
      "the file selector is titled 'Read [Web Sites]', the script expected 'Write [Web Sites]'");
}
