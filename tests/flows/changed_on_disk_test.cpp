// Write beside another program of ours on the same index: the lock it holds
// from its check to its rename, and the question when the file on disk is no
// longer the version that was read.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/atomic_file.h"
#include "core/index_lock.h"
#include "core/index_store.h"
#include "harness.h"
#include "platform/types.h"
#include "store/file_commands.h"

using namespace flow;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

const char* const CHANGED_BOX =
    "LinkDex v3.3 - Write | WEB.IDX was changed by another program since it was read! "
    "Write anyway, keeping that version as WEB.BAK? | MB_YESNO|MB_ICONQUESTION | main -> ";

// Three records other than records(3), of the same length.
std::string otherRecords() {
  return record("Other one", "http://one.example/", "") + "\r\n" +
         record("Other two", "http://two.example/", "") + "\r\n" +
         record("Other six", "http://six.example/", "") + "\r\n";
}

// Another program replaces the file whole, as our writers do.
void replaceWhole(const std::string& path) { ASSERT_TRUE(replaceFile(path, records(5)).ok()); }

// Another program rewrites the file in place with bytes of the same length
// and puts its modification time back: only the bytes tell the change.
void rewriteInPlace(const std::string& path) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file << otherRecords();
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(WriteBesideAnotherProgram, AChangedFileIsAskedAboutAndYesKeepsTheOtherVersionAsBackup) {
  const struct {
    const char* change;
    void (*make)(const std::string& path);
    std::string otherBytes;
  } changes[] = {
      {"replaced whole", replaceWhole, records(5)},
      {"rewritten in place, time put back", rewriteInPlace, otherRecords()},
  };
  for (const auto& c : changes) {
    for (const int answer : {IDYES, IDNO}) {
      SCOPED_TRACE(std::string(c.change) + (answer == IDYES ? ", yes" : ", no"));
      Story story;
      story.file("web.idx", records(3));
      story.closeAbout()
          .check([&] {
            store.webModified = true;
            c.make(story.path("web.idx"));
          })
          .press('w')
          .chooseFile("web")
          .answer(IDNO, "WEB.IDX already exists! Back it up?")
          .answer(answer,
                  "WEB.IDX was changed by another program since it was read! Write anyway, "
                  "keeping that version as WEB.BAK?")
          .check([&] {
            if (answer == IDYES) {
              EXPECT_EQ(fileBytes(story.path("web.idx")), records(3));
              EXPECT_EQ(fileBytes(story.path("web.bak")), c.otherBytes);
              EXPECT_FALSE(store.webModified);
            } else {
              EXPECT_EQ(fileBytes(story.path("web.idx")), c.otherBytes);
              EXPECT_FALSE(fs::exists(story.path("web.bak")));
              EXPECT_TRUE(store.webModified);
              EXPECT_EQ(store.webCount, 3);
            }
          });
      if (answer == IDYES) {
        // A second Write asks no more: what is on disk is what it wrote.
        story.check([] { store.webModified = true; })
            .press('w')
            .chooseFile("web")
            .answer(IDNO, "WEB.IDX already exists! Back it up?");
      }
      story.run();
      const auto boxes = story.boxes();
      ASSERT_GE(boxes.size(), 2u);
      EXPECT_EQ(boxes[1], CHANGED_BOX + std::string(answer == IDYES ? "IDYES" : "IDNO"));
      if (answer == IDNO) {
        EXPECT_THAT(story.messages(),
                    ::testing::Contains(HasSubstr("Nothing marked or Write aborted!")));
      }
      EXPECT_EQ(boxes.size(), answer == IDYES ? 3u : 2u);
    }
  }
}

TEST(WriteBesideAnotherProgram, AnUnchangedFileAndANewNameAskNothing) {
  Story story;
  story.file("web.idx", records(3)).file("other.idx", "x");
  story.closeAbout()
      .check([] { store.webModified = true; })
      .press('w')
      .chooseFile("web")
      .answer(IDNO, "WEB.IDX already exists! Back it up?")
      .check([] { store.webModified = true; })
      .press('w')
      .chooseFile("other")
      .answer(IDNO, "OTHER.IDX already exists! Back it up?");
  story.run();
  EXPECT_EQ(story.boxes().size(), 2u);
  EXPECT_EQ(fileBytes(story.path("other.idx")), records(3));
}

TEST(WriteBesideAnotherProgram, ALockHeldPastTheWaitIsAnErrorAndWritesNothing) {
  Story story;
  story.file("web.idx", records(3));
  IndexLock held;
  story.closeAbout()
      .check([&] {
        store.webModified = true;
        indexLockWait() = std::chrono::milliseconds(0);
        Result<IndexLock> taken = lockIndex(story.path("web.idx"), std::chrono::milliseconds(0));
        ASSERT_TRUE(taken.ok());
        held = std::move(taken).value();
      })
      .press('w')
      .chooseFile("web")
      .answer(IDYES, "WEB.IDX already exists! Back it up?")
      .answer(IDOK)
      .check([&] {
        EXPECT_EQ(fileBytes(story.path("web.idx")), records(3));
        EXPECT_FALSE(fs::exists(story.path("web.bak")));
        EXPECT_TRUE(store.webModified);
        held.release();
      })
      // Once the other program is done, the same Write goes through.
      .press('w')
      .chooseFile("web")
      .answer(IDNO, "WEB.IDX already exists! Back it up?");
  story.run();
  ASSERT_GE(story.boxes().size(), 2u);
  EXPECT_THAT(story.boxes()[1],
              HasSubstr("LinkDex v3.3 - Write | Error #-1/Another program is changing this index"));
  EXPECT_THAT(story.boxes()[1], HasSubstr(".web.idx.lock"));
  EXPECT_FALSE(store.webModified);
  EXPECT_EQ(fileBytes(story.path("web.idx")), records(3));
  EXPECT_EQ(story.boxes().size(), 3u);
}
