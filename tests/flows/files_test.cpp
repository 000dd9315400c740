// Write and Read: the file selector, the questions, the backup, the
// read-back, and writes that fail without losing the old file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_io.h"
#include "core/index_store.h"
#include "harness.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Files in folder other than the ones named.
std::vector<std::string> strays(const std::string& folder, std::vector<std::string> known) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    // Only the last path component is compared, so names are given without their folder. The
    // listing does not descend: a subfolder counts as one entry and has to be among the known
    // names too.
    const std::string name = e.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
  }
  return out;
}

// A small file system of its own, mounted for one test and gone after it.
class SmallVolume {
 public:
  // The mount point must exist before mount is called. Mounting needs rights a test process may
  // lack, so a refusal just leaves mounted_ false, and the test has to ask mounted() before it
  // relies on the size limit.
  SmallVolume(const std::string& path, const char* options) : path_(path) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options) == 0;
  }
  // Must run before the story's folder is removed, because a folder with something mounted on it
  // cannot be deleted. A test gets that order by declaring the volume after its Story.
  ~SmallVolume() {
    if (mounted_) ::umount(path_.c_str());
  }
  bool mounted() const { return mounted_; }
  // MS_REMOUNT changes the flags of the existing mount, so the files already on it stay and can be
  // compared afterwards. It needs mounted() to be true.
  bool makeReadOnly() {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace

// A record is 60 + 60 + 120 = 240 bytes and its line end adds 2, so ten entries take 10 * 242 =
// 2420 bytes.
TEST(Write, TenEntriesMakeTwentyFourHundredTwentyBytesAndReadBack) {
  Story story;
  story.file("web.idx", records(10));
  // Marking the index as modified skips the question an unchanged one brings up, so the selector
  // is the first window after the key. The second check runs once the program waits for input
  // again, which is after the write and the read-back.
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('w')
      .chooseFile("links", "Write [Web Sites]")
      .check([&] {
        EXPECT_EQ(fs::file_size(story.path("links.idx")), 2420u);
        EXPECT_EQ(fileBytes(story.path("links.idx")), records(10));
        EXPECT_EQ(store.webCount, 10);
        EXPECT_FALSE(store.webModified);
        EXPECT_EQ(store.webFileName, story.path("links.idx"));
        EXPECT_EQ(store.currentFileName, story.path("links.idx"));
        EXPECT_EQ(store.webFileSize, 2420);
      })
      .menu(8)
      .answer(IDNO, "Quit! Are you sure?");
  // Answering No keeps the program running, so the story ends by running out of steps and not by
  // the program's own exit.
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 10 items! (blue, 18, unseen)",
                                            "Writing ... LINKS.IDX (dark red, 18)",
                                            "LINKS.IDX contains 10 items! (blue, 18)"));
  // links.idx did not exist before, so neither a backup nor a temporary file may be left beside
  // it.
  EXPECT_THAT(strays(story.folder(), {"web.idx", "links.idx"}), ::testing::IsEmpty());
}

TEST(Write, TheExtensionIsAlwaysIdx) {
  // The typed name is cut at its first dot and gets .idx: "my.list.txt" keeps "my", and ".hidden",
  // with its dot at the start, keeps nothing, which makes the whole name ".idx".
  const struct {
    std::string typed, written;
  } cases[] = {{"my.list.txt", "my.idx"}, {"mine.rc", "mine.idx"}, {".hidden", ".idx"}};
  for (const auto& c : cases) {
    // A new Story for each case gives it an empty folder and a reset store, so no file of the case
    // before can satisfy the check.
    Story story;
    story.file("web.idx", records(2));
    story.closeAbout()
        .check([] { store.webModified = true; })
        .menu(2)
        .chooseFile(c.typed)
        .check([&] { EXPECT_EQ(fileBytes(story.path(c.written)), records(2)) << c.typed; });
    story.run();
  }
}

TEST(Write, AnUnchangedIndexIsAskedAboutFirstAndNoWritesNothing) {
  Story story;
  story.file("web.idx", records(3));
  // After No the script has no file step, so a selector coming up here would fail the story.
  story.closeAbout().press('W').answer(IDNO, "WEB.IDX has NOT been modified! Save anyways?");
  story.run();
  EXPECT_THAT(story.boxes(),
              ElementsAre("LinkDex v3.3 - Write | WEB.IDX has NOT been modified! "
                          "Save anyways? | MB_YESNO|MB_ICONQUESTION | main -> IDNO"));
  EXPECT_EQ(story.cues(), "111");
}

TEST(Write, YesBacksUpTheOldFileReplacingAnOldBackup) {
  // In the start folder, and in another one: the backup is made beside the
  // file it keeps, never in the folder the program started in.
  for (const std::string sub : {"", "sub/"}) {
    SCOPED_TRACE("folder '" + sub + "'");
    Story story;
    // Made in both rounds, because the last folder check lists it even when the round writes to
    // the start folder.
    fs::create_directory(story.path("sub"));
    story.file("web.idx", records(4));
    // In the first round the start file is itself the target, so old is records(4). In the second
    // the target holds records(2), which tells a backup of the target from a copy of what is in
    // memory.
    if (!sub.empty()) story.file(sub + "web.idx", records(2));
    story.file(sub + "web.bak", "old backup");
    const std::string old = fileBytes(story.path(sub + "web.idx"));
    story.closeAbout().press('w').answer(IDYES);
    // Entering a folder leaves the selector up, so it takes a step of its own before the name is
    // chosen there.
    if (!sub.empty()) story.chooseFile(sub);
    story.chooseFile("web.idx").answer(IDYES, "WEB.IDX already exists! Back it up?").check([&] {
      EXPECT_EQ(fileBytes(story.path(sub + "web.bak")), old);
      EXPECT_EQ(fileBytes(story.path(sub + "web.idx")), records(4));
      EXPECT_EQ(store.webFileName, story.path(sub + "web.idx"));
    });
    story.run();
    EXPECT_THAT(strays(story.folder(), {"web.idx", "web.bak", "sub"}), ::testing::IsEmpty());
    EXPECT_THAT(strays(story.path("sub"), {"web.idx", "web.bak"}), ::testing::IsEmpty());
    EXPECT_EQ(story.cues(), "11121");
  }
}

TEST(Write, NoOverwritesAndCancelEndsKeepingTheNewName) {
  for (int answer : {IDNO, IDCANCEL}) {
    Story story;
    story.file("web.idx", records(4)).file("other.idx", "x");
    story.closeAbout()
        .check([] { store.webModified = true; })
        .press('w')
        .chooseFile("other")
        .answer(answer, "OTHER.IDX already exists! Back it up?")
        .check([&] {
          // With No the four entries replace "x"; with Cancel "x" stays and the index remains
          // modified. Neither answer makes a backup, and both leave the index with the chosen
          // name.
          EXPECT_EQ(fileBytes(story.path("other.idx")), answer == IDNO ? records(4) : "x");
          EXPECT_FALSE(fs::exists(story.path("other.bak")));
          EXPECT_EQ(store.webFileName, story.path("other.idx"));
          EXPECT_EQ(store.webModified, answer == IDCANCEL);
        });
    story.run();
  }
}

TEST(Write, CancellingTheSelectorSaysSoAndAnEmptyIndexIsRefused) {
  Story story;
  story.file("web.idx", records(1));
  // The 'e' switches to the e-mail index, which is empty here, so the second 'w' ends in a message
  // and needs no step for a selector.
  story.closeAbout().press('w').answer(IDYES).cancelFile().press('e').press('w');
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 1 items! (blue, 18, unseen)",
                                            "Nothing marked or Write aborted! (red, 35)",
                                            "Set for E-MAIL ADDRESS! (dark red, 35)",
                                            "Write - No E-MAIL data in Memory! (red, 54)"));
}

TEST(Write, DeletedEntriesAreWrittenAndReadBack) {
  Story story;
  // The byte 0xfb at the start of the name marks a deleted entry; the escape ends at the g, which
  // is no hex digit. Such an entry keeps its place, so two records are counted and come back
  // unchanged.
  const std::string bytes = record("\xfbgone", "http://x/", "") + "\r\n" + records(1);
  story.file("web.idx", bytes);
  story.closeAbout().press('w').answer(IDYES).chooseFile("copy").check([&] {
    EXPECT_EQ(fileBytes(story.path("copy.idx")), bytes);
    EXPECT_EQ(store.webCount, 2);
  });
  story.run();
}

// Each failure leaves the previous file byte for byte, no temporary file,
// the error box, and the index modified in memory.
TEST(Write, AFailedWriteLosesNothing) {
  const struct {
    const char* what;
    // A plain function pointer, to which the lambdas below convert because they capture nothing.
    void (*fault)();
    const char* shown;  // the box's number and text, before the file name
    // Starts right after the path and ends with the bar that follows the text field in a listed
    // box, so the reason must be the last thing the box says.
    const char* reason;
  } cases[] = {
      {"a write fails", [] { fileFaults().failWrite = 1; }, "Error #-4/Cannot write ",
       ": No space left on device |"},
      {"the flush fails", [] { fileFaults().failFsync = 1; }, "Error #-4/Cannot write ",
       ": Input/output error |"},
      {"the rename fails", [] { fileFaults().failRename = 1; }, "Error #-5/Cannot rename ",
       ": Input/output error |"},
  };
  for (const auto& c : cases) {
    Story story;
    story.file("web.idx", records(3));
    // The faults are armed in the first check, after web.idx has been loaded, so they hit the
    // write alone. No to the backup question keeps the backup's own writes and renames out of the
    // counts: failRename = 1 is then the rename of the new file.
    story.closeAbout()
        .check([&] {
          store.webModified = true;
          resetFileFaults();
          c.fault();
        })
        .press('w')
        .chooseFile("web")
        .answer(IDNO)
        .answer(IDOK)
        .check([&] {
          resetFileFaults();
          EXPECT_EQ(fileBytes(story.path("web.idx")), records(3)) << c.what;
          EXPECT_TRUE(store.webModified) << c.what;
          EXPECT_EQ(store.webCount, 3) << c.what;
        });
    story.run();
    EXPECT_THAT(strays(story.folder(), {"web.idx"}), ::testing::IsEmpty()) << c.what;
    // The first box is the backup question, the second the error. ASSERT stops the test before
    // boxes()[1] is read from a shorter list.
    ASSERT_EQ(story.boxes().size(), 2u) << c.what;
    EXPECT_THAT(story.boxes()[1], HasSubstr("LinkDex v3.3 - Write | Error #-")) << c.what;
    EXPECT_THAT(story.boxes()[1], HasSubstr(c.shown + story.path("web.idx") + c.reason)) << c.what;
  }
}

TEST(Write, ABackupWhoseWriteFailsKeepsTheOldFileInPlace) {
  Story story;
  story.file("web.idx", records(3));
  // The backup's rename has gone through when the fault strikes. web.idx must still hold its three
  // records, so making the backup may not leave that name empty until the new file arrives.
  story.closeAbout()
      .check([] {
        store.webModified = true;
        resetFileFaults();
        fileFaults().failRename = 2;  // the new file's rename, after the backup's
      })
      .press('w')
      .chooseFile("web")
      .answer(IDYES)
      .answer(IDOK)
      .check([&] {
        resetFileFaults();
        EXPECT_EQ(fileBytes(story.path("web.idx")), records(3));
        EXPECT_TRUE(store.webModified);
      });
  story.run();
}

TEST(Write, OntoAFullOrReadOnlyVolume) {
  for (bool readOnly : {false, true}) {
    Story story;
    const std::string volume = story.path("volume");
    // The limit is 8192 bytes, of which the two old records take 2 * 242 = 484.
    SmallVolume small(volume, "size=8k");
    if (!small.mounted()) {
      // Skipping returns from the whole test, so the round for the other kind of volume is left
      // out as well.
      GTEST_SKIP() << "no tmpfs mount here";
    }
    { std::ofstream(volume + "/web.idx", std::ios::binary) << records(2); }
    if (readOnly) {
      // Comes after web.idx has been put there, since a read-only volume would not take it.
      ASSERT_TRUE(small.makeReadOnly());
    }
    story.file("web.idx", records(40));  // 9680 bytes: more than the volume holds
    story.closeAbout()
        .check([] { store.webModified = true; })
        .press('w')
        .chooseFile(volume + "/web")
        .answer(IDNO)
        .answer(IDOK)
        .check([&] {
          EXPECT_EQ(fileBytes(volume + "/web.idx"), records(2)) << readOnly;
          EXPECT_TRUE(store.webModified);
          EXPECT_EQ(store.webCount, 40);
        });
    story.run();
    EXPECT_THAT(strays(volume, {"web.idx"}), ::testing::IsEmpty()) << readOnly;
  }
}

TEST(Read, OffersToSaveAModifiedIndexThenOpens) {
  Story story;
  story.file("web.idx", records(3)).file("other.idx", records(5));
  // A modified index brings up the write selector first. Esc there gives up the save and the read
  // goes on, so two selector steps answer one key.
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('r')
      .cancelFile(false)
      .chooseFile("other.idx", "Read [Web Sites]")
      .check([&] {
        EXPECT_EQ(store.webCount, 5);
        EXPECT_FALSE(store.webModified);
        EXPECT_EQ(store.webFileName, story.path("other.idx"));
      });
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 3 items! (blue, 18, unseen)",
                                            "Data in memory! SAVING ... WEB sites (dark red, 35)",
                                            "Nothing marked or Write aborted! (red, 35)",
                                            "OTHER.IDX contains 5 items! (blue, 18)"));
  EXPECT_THAT(story.events("fileselect"), ::testing::Contains(HasSubstr("Write [Web Sites]")));
}

TEST(Read, CancelKeepsTheModifiedIndexAndAnUnchangedOneGoesStraightToTheSelector) {
  Story story;
  // Records that end in a single line feed are read too, as the count of 2 below shows.
  story.file("email.idx", records(2, "\n"));
  // An unchanged index takes one cancelled selector, a modified one takes two: the first offers to
  // write, the second to read. Cancelling both leaves the entries and the modified flag alone.
  story.closeAbout()
      .press('e')
      .menu(1)
      .cancelFile()
      .check([] {
        EXPECT_EQ(store.emailCount, 2);
        store.emailModified = true;
      })
      .menu(1)
      .cancelFile()
      .cancelFile()
      .check([] {
        EXPECT_EQ(store.emailCount, 2);
        EXPECT_TRUE(store.emailModified);
      });
  story.run();
  EXPECT_THAT(story.messages(), ::testing::Contains("Nothing marked or Read aborted! (red, 35)"));
}

TEST(Read, AnyNameWithValidRecordsAndTheWebFileGoesToTheWebIndex) {
  Story story;
  story.file("web.idx", records(3)).file("notes.txt", records(2));
  // The first read leaves the web index named after notes.txt, so its name is set by hand before
  // the read in e-mail mode. Choosing the web index's own file there must fill the web index with
  // 3 entries and leave the e-mail index empty.
  story.closeAbout()
      .press('r')
      .chooseFile("notes.txt")
      .check([] { EXPECT_EQ(store.webCount, 2); })
      .press('e')
      .check([&] { store.webFileName = story.path("web.idx"); })
      .press('r')
      .chooseFile("web.idx", "Read [E-Mail Addresses]")
      .check([] {
        EXPECT_EQ(store.webCount, 3);
        EXPECT_EQ(store.emailCount, 0);
      });
  story.run();
}

TEST(Read, WhatIsReadReplacesTheIndexEvenWhenItHoldsNothing) {
  // The index holds 3 entries before each read; none of them may survive.
  const struct {
    const char* what;
    std::string chosen;        // relative to the start folder
    std::string fileName;      // the index's file name afterwards, "" or the file
    std::string message;       // the reader's last message, or
    std::string boxTextStart;  // the error box's text
  } cases[] = {
      {"a rejected file", "bad.idx", "", "BAD.IDXis either corrupted or not an IDX-file! (red, 35)",
       ""},
      {"an empty file", "empty.idx", "empty.idx", "EMPTY.IDX is empty! (red, 35)", ""},
      // Opens, but refuses every read: write-only in the kernel's own files.
      {"a file that cannot be read", "unreadable.idx", "unreadable.idx", "", "Error #"},
      {"a directory", "sub", "sub", "", "Error #-2/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Story story;
    story.file("web.idx", records(3)).file("bad.idx", "short line\n").file("empty.idx", "");
    fs::create_directory(story.path("sub"));
    fs::create_symlink("/proc/self/clear_refs", story.path("unreadable.idx"));
    story.closeAbout().press('r').chooseFile(story.path(c.chosen));
    // Only the cases with a box need it answered; in the others this step would be left over and
    // fail the story.
    if (!c.boxTextStart.empty()) story.answer(IDOK);
    story.check([&] {
      EXPECT_EQ(store.webCount, 0);
      // A rejected file leaves the index without a name, while the empty file, the unreadable one
      // and the directory leave it named after the choice.
      EXPECT_EQ(store.webFileName, c.fileName.empty() ? "" : story.path(c.fileName));
      // A count of 0 could still hide old text in the slots, so the three that were filled are
      // looked at too.
      for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(store.webEntries[i], "") << i;
    });
    story.run();
    if (c.boxTextStart.empty()) {
      EXPECT_EQ(story.messages().back(), c.message);
      EXPECT_THAT(story.boxes(), ::testing::IsEmpty());
    } else {
      ASSERT_EQ(story.boxes().size(), 1u);
      EXPECT_THAT(story.boxes()[0],
                  ::testing::StartsWith("LinkDex v3.3 - Read | " + c.boxTextStart));
    }
  }
}

// A web.idx kept as a link into a synced folder stays a link: the file it
// leads to gets the new records, its backup goes beside it.
TEST(Write, ThroughALinkKeepsTheLinkAndBacksUpBesideTheRealFile) {
  Story story;
  fs::create_directory(story.path("synced"));
  { std::ofstream(story.path("synced/victim.idx"), std::ios::binary) << records(2); }
  // The relative target is resolved from the folder the link lies in.
  fs::create_symlink("synced/victim.idx", story.path("link.idx"));
  story.file("web.idx", records(12));
  // The question speaks of the link's name, but the backup takes the name of the real file:
  // victim.idx becomes victim.bak.
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('w')
      .chooseFile("link")
      .answer(IDYES, "LINK.IDX already exists! Back it up?")
      .check([&] {
        // Renaming a new file onto link.idx would turn the link into a plain file and leave
        // victim.idx with its old records; these two checks would show it.
        EXPECT_TRUE(fs::is_symlink(story.path("link.idx")));
        EXPECT_EQ(fileBytes(story.path("synced/victim.idx")), records(12));
        EXPECT_EQ(fileBytes(story.path("synced/victim.bak")), records(2));
        EXPECT_FALSE(store.webModified);
      });
  story.run();
  EXPECT_THAT(story.messages(), ::testing::Contains("LINK.IDX contains 12 items! (blue, 18)"));
  EXPECT_THAT(strays(story.folder(), {"web.idx", "link.idx", "synced"}), ::testing::IsEmpty());
  EXPECT_THAT(strays(story.path("synced"), {"victim.idx", "victim.bak"}), ::testing::IsEmpty());
}

// A link whose file is gone (its volume not mounted, the file moved) is
// refused: no file appears where the user would not look.
TEST(Write, ThroughALinkThatLeadsToNoFileIsRefused) {
  Story story;
  // The folder synced is not made, so both the file and its folder are absent at the link's end.
  fs::create_symlink("synced/gone.idx", story.path("link.idx"));
  story.file("web.idx", records(3));
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('w')
      .chooseFile("link")
      .answer(IDOK)
      .check([] { EXPECT_TRUE(store.webModified); });
  story.run();
  // Stops the test before back() is called on an empty list, which is undefined.
  ASSERT_FALSE(story.boxes().empty());
  EXPECT_THAT(
      story.boxes().back(),
      HasSubstr("Error #-2/Refused to write through a symbolic link that leads to no file: " +
                story.path("link.idx")));
  // Looks at the link itself. fs::exists would follow it and report false for a link that leads
  // nowhere.
  EXPECT_TRUE(fs::is_symlink(story.path("link.idx")));
  EXPECT_FALSE(fs::exists(story.path("synced")));
  EXPECT_THAT(strays(story.folder(), {"web.idx", "link.idx"}), ::testing::IsEmpty());
}

// A start folder named in Windows-1252 bytes: both writes land in it, the
// second one with its backup, and nothing anywhere else.
TEST(Write, InAStartFolderNamedInOtherBytesWritesThere) {
  Story story;
  // The 0xe9 before a space and the lone 0x80 and 0x9f are not valid UTF-8, so a path taken
  // through Unicode text and back could stop naming this folder.
  const std::string odd = "caf\xe9 \x80\x9f";
  fs::create_directory(story.path(odd));
  story.file(odd + "/web.idx", records(3));
  // The Story has already moved into its own folder; this goes one level further before the
  // program starts. A failure must stop the test, as files named without a folder would land
  // elsewhere.
  ASSERT_EQ(::chdir(story.path(odd).c_str()), 0);
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('w')
      .chooseFile("links")
      .check([&] {
        EXPECT_EQ(fileBytes(story.path(odd + "/links.idx")), records(3));
        // Set again because the write just done cleared it, and an unchanged index would ask a
        // question the script does not expect.
        store.webModified = true;
      })
      .press('w')
      .chooseFile("links")
      .answer(IDYES, "LINKS.IDX already exists! Back it up?")
      .check([&] {
        EXPECT_EQ(fileBytes(story.path(odd + "/links.bak")), records(3));
        EXPECT_EQ(store.webFileName, story.path(odd + "/links.idx"));
      });
  story.run();
  EXPECT_THAT(story.messages(), ::testing::Contains("LINKS.IDX contains 3 items! (blue, 18)"));
  EXPECT_THAT(story.boxes(), ::testing::Not(::testing::Contains(HasSubstr("Error #"))));
  EXPECT_THAT(strays(story.folder(), {odd}), ::testing::IsEmpty());
  EXPECT_THAT(strays(story.path(odd), {"web.idx", "links.idx", "links.bak"}), ::testing::IsEmpty());
}
