// Sort from the menu, the key and the choice lists: deleted entries leave,
// the rest is ordered, and the index is marked modified.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/index_store.h"
#include "harness.h"

using namespace flow;
using ::testing::ElementsAre;

namespace {

// A name that begins with this byte marks a deleted entry. As a string of its own it also ends the
// hex escape: written in one literal, the "a" of "also gone" would be read as another hex digit.
const std::string DELETED = "\xfb";

// Joins the names in index order, without their trailing blanks. For a name of blanks alone
// find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves an empty text.
std::string names(IndexKind kind) {
  std::string out;
  for (std::int32_t i = 0; i < countOf(kind); ++i) {
    const std::string name(entryName(entriesOf(kind)[i]));
    out += (out.empty() ? "" : ",") + name.substr(0, name.find_last_not_of(' ') + 1);
  }
  return out;
}

}  // namespace

TEST(Sort, DropsDeletedEntriesAndSortsTheRestByName) {
  Story story;
  story.file("web.idx", record("delta", "http://d/", "") + "\r\n" +
                            record(DELETED + "gone", "http://x/", "") + "\r\n" +
                            record("Bravo", "http://b/", "") + "\r\n" +
                            record(DELETED + "also gone", "http://y/", "") + "\r\n" +
                            record("Alpha", "http://a/", "") + "\r\n");
  // pick() counts the title line as 0, while the recorded result is one higher: pick(1) is
  // Ascending and shows as "-> 2". This menu command goes straight to the order, without the SORT
  // ON list.
  story.closeAbout().menu(210).pick(1).check([] {
    EXPECT_EQ(names(IndexKind::Web), "Alpha,Bravo,delta");
    EXPECT_EQ(store.webCount, 3);
    EXPECT_TRUE(store.webModified);
    // The slot just behind the last kept entry must be emptied too.
    EXPECT_EQ(store.webEntries[3], "");
  });
  // Five entries were read and two dropped, so the size message must show 3 in memory and 5000 - 3
  // = 4997 left.
  story.press('z');
  story.run();
  EXPECT_THAT(story.choices(), ElementsAre("SORT Order|&Ascending|&Descending -> 2"));
  EXPECT_THAT(story.messages(), ElementsAre("WEB.IDX contains 5 items! (blue, 18, unseen)",
                                            "SORTing ... Web data in memory! (blue, 18)",
                                            "Web Files in memory: 3  Room left: 4997 (blue, 54)"));
  EXPECT_EQ(story.cues(), "1111");
}

TEST(Sort, ByAddressDescendingFromTheChoiceLists) {
  // A Name that fills all its characters: the key starts right after it.
  const std::string fullName = std::string(59, 'T') + "z";
  Story story;
  story.file("email.idx", record("One", "b@example.org", "") + "\n" +
                              record("Two", "c@example.org", "") + "\n" +
                              record(fullName, "a@example.org", "") + "\n");
  story.closeAbout().press('e').press('s').pick(2).pick(2).check([&] {
    // Descending by address gives c, b, a. A key that began one character early would take in the
    // final "z" of the full name and move that entry to the front.
    EXPECT_EQ(names(IndexKind::Email), "Two,One," + fullName);
    EXPECT_TRUE(store.emailModified);
  });
  story.run();
  EXPECT_THAT(story.choices(),
              ElementsAre("SORT ON|&Name|&Address -> 3", "SORT Order|&Ascending|&Descending -> 3"));
  EXPECT_THAT(story.messages(),
              ::testing::Contains("SORTing ... E-Mail data in memory! (blue, 18)"));
}

// With a single entry left there is nothing to order, yet two were dropped, so the index still
// counts as modified.
TEST(Sort, OneEntryLeftIsMarkedModifiedUnsorted) {
  Story story;
  story.file("web.idx", record(DELETED + "x", "http://x/", "") + "\r\n" + record("z", "", "") +
                            "\r\n" + record(DELETED + "y", "http://y/", "") + "\r\n");
  story.closeAbout().menu(211).pick(2).check([] {
    EXPECT_EQ(names(IndexKind::Web), "z");
    EXPECT_TRUE(store.webModified);
  });
  story.run();
}

// The deleted entry must survive as well: a cancelled sort may neither drop nor reorder. The one
// message is that of the read at start-up.
TEST(Sort, TheTitleLineOrADismissalChangesNothing) {
  for (bool dismiss : {false, true}) {
    Story story;
    story.file("web.idx", record("b", "", "") + "\r\n" + record(DELETED + "a", "", "") + "\r\n");
    story.closeAbout().menu(210);
    if (dismiss) {
      story.dismiss();
    } else {
      story.pick(0);
    }
    story.check([] {
      EXPECT_EQ(store.webCount, 2);
      EXPECT_FALSE(store.webModified);
      EXPECT_EQ(names(IndexKind::Web), "b," + DELETED + "a");
    });
    story.run();
    EXPECT_EQ(story.cues(), "111") << dismiss;
    EXPECT_EQ(story.messages().size(), 1u) << dismiss;
  }
}
