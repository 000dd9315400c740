// Start-up: the checks, the About box before any window, the two index
// files of the start folder, the window, its menu and its clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/index_store.h"
#include "harness.h"
#include "platform/menu.h"
#include "platform/types.h"
#include "platform/window.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays the program's start-up through a scripted Story and checks what it leaves in the globals
// store and app and what it shows. Files, answers and check steps are lined up first, and run()
// then performs them, so the checks read the globals while the program is up. Messages, boxes,
// events and cues are read from the story's record after run(). Its result tells how start-up
// ended: STILL_RUNNING when the program came up, a plain exit code when it gave up. Changes to
// platform::seams() have to come before run(), because start-up reads them.
TEST(StartUp, WithoutIndexFilesStartsEmptyAndSaysNothing) {
  Story story;
  story.closeAbout().check([&] {
    EXPECT_EQ(store.webCount, 0);
    EXPECT_EQ(store.emailCount, 0);
    EXPECT_EQ(store.webFileName, story.path("web.idx"));
    EXPECT_EQ(store.emailFileName, story.path("email.idx"));
    EXPECT_EQ(store.currentFileName, story.path("web.idx"));
    EXPECT_EQ(store.currentKind, IndexKind::Web);
    EXPECT_EQ(app.startDirectory, story.folder() + "/");
    EXPECT_EQ(app.workDirectory, app.startDirectory);
  });
  EXPECT_EQ(story.run(), STILL_RUNNING);
  EXPECT_THAT(story.messages(), IsEmpty());
  EXPECT_THAT(story.boxes(), IsEmpty());
}

TEST(StartUp, AboutBoxComesFirstWithoutOwnerThenTheReadsUnseen) {
  Story story;
  story.file("web.idx", records(3)).file("email.idx", records(2, "\n"));
  story.closeAbout().check([] {
    EXPECT_EQ(store.webCount, 3);
    EXPECT_EQ(store.emailCount, 2);
    // The sizes count the bytes of the file, line ends included: 3 * 242 = 726 here, and 2 * 241 =
    // 482 for the e-mail file, whose bare "\n" makes each record one byte shorter.
    EXPECT_EQ(store.webFileSize, 3 * 242);
    EXPECT_EQ(store.emailFileSize, 2 * 241);
    EXPECT_FALSE(store.webModified);
    EXPECT_EQ(store.currentFileName, store.webFileName);
  });
  story.run();
  const auto all = story.all();
  // Stops the test before all[0] to all[2] could read past the end of a shorter record.
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0], "sound\tWAVE_1");  // cue 1 as the box opens
  // The last field is the owner, none here, as the box stands without a window behind it.
  EXPECT_EQ(all[1],
            "shown\tabout\tLinkDex v3.3 [a WWW collection]\tLinkDex v3.3\t"
            "Written by the LinkDex developers, December 2026\tnone");
  EXPECT_EQ(all[2],
            "about\tLinkDex v3.3 [a WWW collection]\tLinkDex v3.3\t"
            "Written by the LinkDex developers, December 2026\tnone");
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 3 items! (blue, 18, unseen)",
                                            "EMAIL.IDX contains 2 items! (blue, 18, unseen)"));
  EXPECT_EQ(story.cues(), "111");  // the About box, then each read
}

TEST(StartUp, WindowMenuAndClock) {
  Story story;
  story.closeAbout().check([] {
    ASSERT_NE(app.mainWindow, nullptr);
    EXPECT_EQ(GetWindowText(app.mainWindow), "LinkDex v3.3");
    EXPECT_EQ(app.windowWidth, 1024);
    EXPECT_EQ(app.windowHeight, 614);
    EXPECT_EQ(app.meterLeft, 10);
    // Leaves the same margin on both sides: 10 + 1004 = 1014, and 1024 - 1014 = 10.
    EXPECT_EQ(app.meterWidth, 1004);
    EXPECT_EQ(app.dateText, "Wed, Mar 4/98");
    EXPECT_EQ(systemMenuText(app.mainWindow, SC_CLOSE), "&Goodbye!  Alt+F4");
    EXPECT_TRUE(isMenuItemChecked(app.mainMenu, 7));
    EXPECT_TRUE(isMenuItemChecked(app.mainMenu, 10));
    EXPECT_FALSE(isMenuItemChecked(app.mainMenu, 11));
    // The full capacity; the test with little free memory gets 0 instead.
    EXPECT_EQ(store.maxEntries, 5000);
  });
  story.run();
}

TEST(StartUp, RefusesAnotherPlatformVersionBeforeAnything) {
  Story story;
  // The low byte is the major version and the high byte the minor, so this reads as 3.10, below
  // the 4.0 of Windows 95.
  platform::seams().version = (10u << 8) | 3u;
  story.answer(IDOK);
  // An exit code in place of STILL_RUNNING: the program ended by itself after the one box.
  EXPECT_EQ(story.run(), 0);
  EXPECT_THAT(story.boxes(), ElementsAre("LinkDex v3.3 | Sorry! works only with Windows'95. | "
                                         "MB_OK|MB_ICONHAND | none -> IDOK"));
  EXPECT_THAT(story.events("about"), IsEmpty());
}

TEST(StartUp, WithoutAMouseAsksAndCancelEnds) {
  Story story;
  platform::seams().mouse = false;
  story.answer(IDCANCEL, "Works best with a Mouse!");
  EXPECT_EQ(story.run(), 0);
  // Just the question's cue. The About box would have added a 1, so the program ended before
  // reaching it.
  EXPECT_EQ(story.cues(), "2");
  EXPECT_THAT(story.events("about"), IsEmpty());
}

TEST(StartUp, WithoutAMouseOkGoesOn) {
  Story story;
  platform::seams().mouse = false;
  story.answer(IDOK, "Works best with a Mouse!").closeAbout();
  EXPECT_EQ(story.run(), STILL_RUNNING);
  EXPECT_THAT(story.boxes(), ElementsAre("LinkDex v3.3 | Works best with a Mouse! | "
                                         "MB_OKCANCEL|MB_ICONQUESTION | none -> IDOK"));
}

TEST(StartUp, LittleFreeMemoryGivesASmallCapacityAndStillLoadsOneEntry) {
  Story story;
  platform::seams().freeMemory = 400000;  // below 480,480 bytes: capacity 0
  story.file("web.idx", records(3));
  story.closeAbout().check([] {
    // A capacity of 0 still lets one entry in, so of the three records in the file the first limit
    // reached leaves a count of 1, and the message reports that count, not the file's.
    EXPECT_EQ(store.maxEntries, 0);
    EXPECT_EQ(store.webCount, 1);
  });
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 1 items! (blue, 18, unseen)"));
}

TEST(StartUp, RejectedEmailFileLeavesTheWebIndexAlone) {
  Story story;
  // Two good records stand before the bad line, which shows that one bad line rejects the whole
  // file: the count ends at 0, not 2, and the file name is cleared.
  story.file("web.idx", records(4)).file("email.idx", records(2) + "short line\r\n");
  story.closeAbout().check([] {
    EXPECT_EQ(store.webCount, 4);
    EXPECT_EQ(store.webFileName.empty(), false);
    EXPECT_EQ(store.emailCount, 0);
    EXPECT_EQ(store.emailFileName, "");
    EXPECT_EQ(store.currentKind, IndexKind::Web);
  });
  story.run();
  EXPECT_THAT(story.messages(),
              ElementsAre("WEB.IDX contains 4 items! (blue, 18, unseen)",
                          "EMAIL.IDXis either corrupted or not an IDX-file! (red, 35, unseen)"));
  // The About box, the good read, then cue 2 for the rejected file.
  EXPECT_EQ(story.cues(), "112");
}

TEST(StartUp, MissingEmailFileKeepsItsIndexEmptyWithSizeZero) {
  Story story;
  story.file("web.idx", records(2));
  story.closeAbout().check([] {
    EXPECT_EQ(store.emailCount, 0);
    // The size stays 0 for a file that is not there, while the web file beside it is still read in
    // full: 2 * 242 = 484 bytes.
    EXPECT_EQ(store.emailFileSize, 0);
    EXPECT_EQ(store.webFileSize, 2 * 242);
  });
  story.run();
}

TEST(StartUp, AFolderNamedLikeAnIndexDoesNotCount) {
  Story story;
  // The name exists but is no regular file, so a test for existence alone would go on to read it.
  // The folder has to be passed over as silently as a missing file.
  std::filesystem::create_directory(story.path("web.idx"));
  story.closeAbout();
  story.run();
  EXPECT_THAT(story.messages(), IsEmpty());
  EXPECT_THAT(story.boxes(), IsEmpty());
}

TEST(StartUp, AFolderThatCannotBeReadEndsTheProgramBeforeAnything) {
  Story story;
  std::filesystem::remove_all(story.folder());  // the folder the program starts in
  // A third outcome, apart from the 0 of a refused or cancelled start and from STILL_RUNNING.
  EXPECT_EQ(story.run(), 1);
  // Only the start of the text is fixed; whatever detail follows it may vary.
  EXPECT_THAT(story.events("refused"),
              ElementsAre(::testing::StartsWith("refused\tthe current folder cannot be read")));
  EXPECT_THAT(story.events("about"), IsEmpty());
  EXPECT_THAT(story.boxes(), IsEmpty());
  EXPECT_EQ(story.cues(), "");
}
