// The Utilities menu in the running program: its titles, cues and
// messages, the volume Free Space keeps, and the working folder that
// Directory [Change] hands to the next file selector.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <string>

#include "harness.h"
#include "platform/gdi.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/types.h"
#include "screen/colors.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;
namespace names = platform::names;

namespace {

// Runs the utilities in the live program and checks their dialogs, message-line titles, cues and
// results on disk. A script opens a dialog by menu id or through the 'U' list, and inDialog hands
// the open widget to a function that fills it in, presses a button or cancels. These functions run
// during story.run(), so whatever they capture by reference has to live until then. The free-space
// tests need a second volume and skip themselves where a tmpfs cannot be mounted.
void clickNamed(QWidget* w, const char* name) {
  auto* button = w->findChild<QAbstractButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

// Gives an empty string when there is no table or no current row, so that a missing preselection
// fails the comparison instead of crashing.
QString preselectedVolume(QWidget* w) {
  auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
  return table && table->currentItem() ? table->currentItem()->text(0) : QString();
}

// Picks the row of root in the free-space dialog and presses OK.
std::function<void(QWidget*)> pickVolume(const std::string& root) {
  // root is captured by value because the function is called later, when the caller's string may
  // be gone.
  return [root](QWidget* w) {
    auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
    ASSERT_NE(table, nullptr);
    const auto found = table->findItems(QString::fromStdString(root), Qt::MatchExactly, 0);
    // Exactly one row may match: none means the volume was not listed, and two would leave the
    // choice open.
    ASSERT_EQ(found.size(), 1) << root;
    table->setCurrentItem(found.front());
    clickNamed(w, names::OK_BUTTON);
  };
}

void cancel(QWidget* w) { clickNamed(w, names::CANCEL_BUTTON); }

// Pixels of drawn text on the message line (anything but its grey).
int messageLineInk() {
  const int w = app.clientWidth, h = app.clientHeight;
  HDC dc = GetDC(app.mainWindow);
  int n = 0;
  // Looks at the 14 pixel rows from h - 15 to h - 2 and the columns from 4 to w - 204; at a width
  // of 1000 that is 4 to 796. The right end of the line is not part of the count.
  for (int y = h - 15; y < h - 1; ++y) {
    for (int x = 4; x < w - 203; ++x) n += GetPixel(dc, x, y) != CLR_LIGHT_GREY ? 1 : 0;
  }
  return n;
}

// Cancels the dialog after a look at the line, which holds its title.
void titledThenCancel(QWidget* w) {
  // Asks only whether text is there, with a margin above a few stray pixels. Which title it is
  // gets checked through messages().
  EXPECT_GT(messageLineInk(), 20);
  cancel(w);
}
void expectLineEmpty() { EXPECT_EQ(messageLineInk(), 0); }

}  // namespace

TEST(Utilities, FreeSpaceShowsThePickedVolumeInKAndMAndKeepsItAfterACancel) {
  Story story;
  const std::string volume = story.folder() + "/volume";
  fs::create_directory(volume);
  // Mounting takes rights that an ordinary user often lacks, so a failure skips the test and does
  // not count against the program.
  if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  // The figures come from this value and not from the 64k volume. 3000000 / 1024 is 2929.7, shown
  // cut to 2929K; the later 524288000 is 500 * 1024 * 1024 and shows as 500M.
  platform::seams().freeDiskBytes = 3000000;
  const std::string start = platform::volumeOf(story.folder());
  std::vector<QString> offered;
  story.closeAbout()
      .menu(20)
      .inDialog(names::FREE,
                [&](QWidget* w) {
                  // Noted before pickVolume moves the current row, so it holds what the dialog
                  // itself offered.
                  offered.push_back(preselectedVolume(w));
                  pickVolume(volume)(w);
                })
      .check([] { platform::seams().freeDiskBytes = 524288000; })
      .press('U')
      .pick(1)
      .inDialog(names::FREE,
                [&](QWidget* w) {
                  offered.push_back(preselectedVolume(w));
                  cancel(w);
                })
      .menu(20)
      .inDialog(names::FREE, [&](QWidget* w) {
        // Nothing is picked this time: OK takes the preselected row, which proves that the cancel
        // before it did not drop the kept volume.
        offered.push_back(preselectedVolume(w));
        clickNamed(w, names::OK_BUTTON);
      });
  story.run();
  ::umount(volume.c_str());
  // First the volume that holds the story's folder, then twice the one that was picked.
  EXPECT_THAT(offered, ElementsAre(QString::fromStdString(start), QString::fromStdString(volume),
                                   QString::fromStdString(volume)));
  EXPECT_THAT(story.messages(),
              ElementsAre("Disk Free Space (black)",
                          "Drive " + volume + ": 2929K (3000000 bytes) (blue, 54)",
                          "Disk Free Space (black)", "No drive selected! (dark red, 54)",
                          "Disk Free Space (black)",
                          "Drive " + volume + ": 500M (524288000 bytes) (blue, 54)"));
  // Start; title and result; the key's list, the title and the cancel;
  // title and result.
  EXPECT_EQ(story.cues(),
            "1"
            "11"
            "112"
            "11");
}

TEST(Utilities, TheChoiceListReachesEachUtilityAndItsTitleLineIsACancel) {
  Story story;
  story.closeAbout().press('U').pick(0).press('U').dismiss();
  for (int line = 2; line <= 5; ++line) {
    story.press('U')
        .pick(line)
        .look([](QWidget*) {})
        .inDialog(std::vector<const char*>{names::COPY, names::KILL, names::RENAME,
                                           names::MAKE}[line - 2],
                  cancel);
  }
  story.run();
  EXPECT_THAT(story.choices(),
              Contains("UTILITIES|&Free Space|&Copy File(s)|&Kill File(s)|Re&Name File|&Make "
                       "Folder|&Directory [Change] -> 0"));
  // Cue 1 as the list opens and cue 2 as it is left, the same for the title line and for
  // dismissing; that sameness is what makes the title a cancel.
  EXPECT_EQ(story.cues().substr(0, 5),
            "1"
            "12"
            "12");
  EXPECT_THAT(story.events("utility"),
              ElementsAre("utility\tshown\tCOPY\tCopy/Move File(s)", "utility\tcancelled\tCOPY",
                          "utility\tshown\tKILL\tKill File(s)", "utility\tcancelled\tKILL",
                          "utility\tshown\tRENAME\tRename a File", "utility\tcancelled\tRENAME",
                          "utility\tshown\tMAKE\tCreate a Folder", "utility\tcancelled\tMAKE"));
}

TEST(Utilities, CopyKillRenameAndMakeLeaveTheMessageLineEmpty) {
  Story story;
  // A file that Copy, Kill and Rename could act on, so that its bytes can show at the end that the
  // cancelled dialogs touched nothing.
  story.file("a.txt", "a");
  // Each title has to be on the line while its dialog is open and gone afterwards. The last dialog
  // is carried through, not cancelled, to cover that way out too.
  story.closeAbout()
      .menu(21)
      .inDialog(names::COPY, titledThenCancel)
      .check(expectLineEmpty)
      .menu(22)
      .inDialog(names::KILL, titledThenCancel)
      .check(expectLineEmpty)
      .menu(23)
      .inDialog(names::RENAME, titledThenCancel)
      .check(expectLineEmpty)
      .menu(24)
      .inDialog(names::MAKE,
                [](QWidget* w) {
                  w->findChild<QLineEdit*>(names::UTILITY_NAME)->setText("made");
                  clickNamed(w, names::OK_BUTTON);
                })
      .answer(IDOK)
      .check(expectLineEmpty);
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Copy/Move File(s) (black)", "Kill File(s) (black)",
                                            "Rename a File (black)", "Create a Folder (black)"));
  EXPECT_TRUE(fs::is_directory(story.path("made")));
  EXPECT_EQ(fileBytes(story.path("a.txt")), "a");
}

TEST(Utilities, DirectoryChangesWhereReadAndLoadAsciiOpen) {
  Story story;
  fs::create_directory(story.path("sub"));
  // The path is compared as text, so links in it are resolved first, and the slash is added
  // because the messages and selectors show the folder with one at its end.
  const std::string sub = fs::canonical(story.path("sub")).string() + "/";
  story.closeAbout()
      .menu(25)
      .inDialog(names::DIR,
                [&](QWidget* w) {
                  auto* field = w->findChild<QLineEdit*>(names::FILESELECT_NAME_FIELD);
                  ASSERT_NE(field, nullptr);
                  field->setText(QString::fromStdString(sub));
                  // Return in the name field accepts the typed folder; Escape in the last dialog
                  // leaves without choosing.
                  QTest::keyClick(field, Qt::Key_Return);
                })
      .press('r')
      .cancelFile()
      .press('l')
      .cancelFile()
      .menu(25)
      .inDialog(names::DIR, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  story.run();
  EXPECT_THAT(story.messages(), Contains("Path: " + sub + " (dark red, 35)"));
  EXPECT_EQ(story.messages().back(), "Path: " + sub + " (dark red, 35)");  // a cancel keeps it
  const auto shown = story.events("fileselect");
  // Guards the indexes below. The Read selector is looked for at 0 and the LoadAscii one at 2,
  // each followed by an event of its own for the cancel.
  ASSERT_GE(shown.size(), 4u);
  EXPECT_THAT(shown[0], HasSubstr("\t" + sub));
  EXPECT_THAT(shown[2], HasSubstr("\t" + sub));
}

TEST(Utilities, FreeSpaceOnAVolumeNamedInOtherBytesShowsItReadAsWindows1252) {
  Story story;
  // The byte E9 alone is not valid UTF-8; in Windows-1252 it is an e with an acute accent.
  const std::string volume = story.folder() + "/vol\xe9";
  fs::create_directory(volume);
  if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  platform::seams().freeDiskBytes = 3000000;
  // The same letter in UTF-8, the form in which the name is expected on screen.
  const std::string shown = story.folder() + "/vol\xc3\xa9";
  story.closeAbout().menu(20).inDialog(names::FREE, [&](QWidget* w) {
    auto* table = w->findChild<QTreeWidget*>(names::UTILITY_LIST);
    ASSERT_NE(table, nullptr);
    // The table's row carries a note on how the name was read, while the message below has to show
    // the name without it.
    const auto found =
        table->findItems(QString::fromStdString(shown + "  [Windows-1252]"), Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1);
    table->setCurrentItem(found.front());
    clickNamed(w, names::OK_BUTTON);
  });
  story.run();
  ::umount(volume.c_str());
  EXPECT_THAT(story.messages(),
              ElementsAre("Disk Free Space (black)",
                          "Drive " + shown + ": 2929K (3000000 bytes) (blue, 54)"));
}
