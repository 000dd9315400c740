// The store's capacity, entry layout, slot handling and shown file names.
#include "core/index_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/shown_names.h"

namespace {

constexpr std::int32_t SIXTEEN_MB = 16 * 1024 * 1024;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

}  // namespace

TEST(IndexStore, CapacityFromFreeMemory) {
  // The cases agree with a need of 480 * (2n + 1) bytes for n entries, rounded down to steps of
  // 500 and capped at 5000. For n = 500 that is 480 * 1001 = 480,480, and one byte less gives 0.
  // For 2,000,000 bytes n could be 2082, which rounds down to 2000. Zero and negative amounts give
  // 0, down to the smallest integer.
  const struct {
    std::int32_t freeBytes;
    std::int32_t expected;
  } cases[] = {
      {SIXTEEN_MB, 5000},
      {INT32_MAX, 5000},
      {4'320'480, 4500},
      {2'000'000, 2000},
      {480'480, 500},
      {480'479, 0},
      {1, 0},
      {0, 0},
      {-1, 0},
      {-480'480, 0},
      {-2'000'000, 0},
      {INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freeBytes);
    EXPECT_EQ(capacityFor(c.freeBytes), c.expected);
  }
}

TEST(IndexStore, InitResetsEverything) {
  // The store is shared by all tests in this file, so each test that uses it calls initStore
  // first. Here some members get other values beforehand, so that the reset can be seen.
  store.webCount = 7;
  store.emailModified = true;
  store.currentKind = IndexKind::Email;
  store.webFileName = "/old/web.idx";
  store.lastFileSize = 42;

  initStore(SIXTEEN_MB);
  EXPECT_EQ(store.maxEntries, 5000);
  EXPECT_EQ(store.webCount, 0);
  EXPECT_EQ(store.emailCount, 0);
  EXPECT_FALSE(store.webModified);
  EXPECT_FALSE(store.emailModified);
  EXPECT_EQ(store.currentKind, IndexKind::Web);
  EXPECT_EQ(store.webFileName, "");
  EXPECT_EQ(store.lastFileSize, 0);
  // The arrays have one slot more than maxEntries.
  ASSERT_EQ(store.webEntries.size(), 5001u);
  ASSERT_EQ(store.emailEntries.size(), 5001u);
  for (const IndexEntry& e : store.webEntries) EXPECT_TRUE(e.empty());

  // With no capacity that one extra slot is still there, so the arrays are not empty.
  initStore(0);
  EXPECT_EQ(store.webEntries.size(), 1u);
  EXPECT_EQ(emptySlots().size(), 1u);
}

TEST(IndexStore, MakeEntryLayout) {
  // An entry has 240 bytes: name 0 to 59, address 60 to 119, and the rest 120 to 239. In the case
  // of a long name under an address, the 70 N reach byte 69, then "addr" overwrites bytes 60 to 63
  // and six N remain after it. A 200-byte comment starting at 120 is cut at 240, which leaves 120
  // bytes.
  const struct {
    const char* what;
    std::string name, address, comment;
    std::string expectedName, expectedAddress, expectedWhat;
  } cases[] = {
      {"three empty texts", "", "", "", repeat(' ', 60), repeat(' ', 60), repeat(' ', 120)},
      {"short texts padded", "Home", "http://a.b", "note", "Home" + repeat(' ', 56),
       "http://a.b" + repeat(' ', 50), "note" + repeat(' ', 116)},
      {"name of exactly 60", repeat('N', 60), "a", "", repeat('N', 60), "a" + repeat(' ', 59),
       repeat(' ', 120)},
      // A text longer than its field runs on into the next one, which its
      // own text then overwrites from its start.
      {"long name into empty address", repeat('N', 70), "", "", repeat('N', 60),
       repeat('N', 10) + repeat(' ', 50), repeat(' ', 120)},
      {"long name under an address", repeat('N', 70), "addr", "", repeat('N', 60),
       "addr" + repeat('N', 6) + repeat(' ', 50), repeat(' ', 120)},
      {"what cut at 240", "", "", repeat('W', 200), repeat(' ', 60), repeat(' ', 60),
       repeat('W', 120)},
      {"address runs to the end", "", repeat('A', 300), "", repeat(' ', 60), repeat('A', 60),
       repeat('A', 120)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const IndexEntry e = makeEntry(c.name, c.address, c.comment);
    ASSERT_EQ(e.size(), 240u);
    EXPECT_EQ(entryName(e), c.expectedName);
    EXPECT_EQ(entryAddress(e), c.expectedAddress);
    EXPECT_EQ(entryWhat(e), c.expectedWhat);
  }
}

TEST(IndexStore, FieldsOfShortOrEmptySlots) {
  const IndexEntry empty;
  EXPECT_EQ(entryName(empty), "");
  EXPECT_EQ(entryWhat(empty), "");
  // 70 bytes reach 10 bytes into the address field and end before the last field at 120. A field
  // beyond the end has to come back empty, not as an error.
  const IndexEntry shortOne = repeat('x', 70);
  EXPECT_EQ(entryAddress(shortOne), repeat('x', 10));
  EXPECT_EQ(entryWhat(shortOne), "");
}

TEST(IndexStore, DeletedMarkIsTheFirstByteOnly) {
  IndexEntry e = makeEntry("name", "", "");
  EXPECT_FALSE(isDeleted(e));
  e[0] = static_cast<char>(DELETED_MARK);
  EXPECT_TRUE(isDeleted(e));
  // The same kind of byte in second place does not count. The empty slot in the next check has no
  // first byte to look at and must not pass for deleted.
  EXPECT_FALSE(isDeleted(makeEntry("a\xFB", "", "")));
  EXPECT_FALSE(isDeleted(IndexEntry{}));
}

TEST(IndexStore, AppendRefusesAFullIndex) {
  initStore(0);  // one slot per array
  const IndexEntry first = makeEntry("first", "", "");
  // The limit is the number of slots, not maxEntries, so one entry still fits here.
  ASSERT_TRUE(appendEntry(IndexKind::Email, first));
  EXPECT_EQ(store.emailCount, 1);
  EXPECT_TRUE(store.emailModified);
  EXPECT_FALSE(store.webModified);

  // Cleared by hand, so that a refused append that set the flag again would be noticed.
  store.emailModified = false;
  EXPECT_FALSE(appendEntry(IndexKind::Email, makeEntry("second", "", "")));
  EXPECT_EQ(store.emailCount, 1);
  EXPECT_FALSE(store.emailModified);
  // The array must not have grown to take the second entry either.
  ASSERT_EQ(store.emailEntries.size(), 1u);
  EXPECT_EQ(store.emailEntries[0], first);
}

TEST(IndexStore, BorrowAndReturnSwapWithoutCopying) {
  initStore(2'000'000);
  appendEntry(IndexKind::Web, makeEntry("one", "", ""));
  appendEntry(IndexKind::Web, makeEntry("two", "", ""));
  // The address of the array's memory is followed through both calls: if it turns up in the other
  // member, the memory changed places and no entry was copied.
  const IndexEntry* held = store.webEntries.data();

  borrowEntries(IndexKind::Web);
  EXPECT_EQ(store.workEntries.data(), held);
  EXPECT_EQ(store.workCount, 2);
  // The count stays while the entries are lent out, so until they are returned it does not
  // describe webEntries, which holds only empty slots.
  EXPECT_EQ(store.webCount, 2);
  // 2,000,000 bytes give room for 2000 entries, and one extra slot makes 2001.
  ASSERT_EQ(store.webEntries.size(), 2001u);
  for (const IndexEntry& e : store.webEntries) EXPECT_TRUE(e.empty());

  returnEntries(IndexKind::Web);
  EXPECT_EQ(store.webEntries.data(), held);
  EXPECT_EQ(entryName(store.webEntries[1]).substr(0, 3), "two");
  EXPECT_EQ(store.emailEntries.size(), 2001u);
}

TEST(IndexStore, ClearKeepsTheModifiedFlag) {
  initStore(2'000'000);
  store.emailFileName = "/data/email.idx";
  appendEntry(IndexKind::Email, makeEntry("x", "", ""));
  appendEntry(IndexKind::Web, makeEntry("y", "", ""));

  clearIndex(IndexKind::Email);
  EXPECT_EQ(store.emailCount, 0);
  EXPECT_EQ(store.emailFileName, "");
  // Clearing does not count as saving: whoever clears the index has to reset the flag if that is
  // wanted.
  EXPECT_TRUE(store.emailModified);
  EXPECT_TRUE(store.emailEntries[0].empty());
  // The slots are emptied but keep their number, so the index can be filled again without another
  // initStore.
  EXPECT_EQ(store.emailEntries.size(), 2001u);
  EXPECT_EQ(store.webCount, 1);
}

TEST(IndexStore, KindSelectsItsOwnMembers) {
  initStore(2'000'000);
  store.webFileName = "/w/web.idx";
  store.emailFileName = "/e/email.idx";
  // The accessors give references into the store, so assigning to their result changes the member
  // itself.
  countOf(IndexKind::Email) = 3;
  modifiedOf(IndexKind::Email) = true;
  fileSizeOf(IndexKind::Email) = 484;
  EXPECT_EQ(store.emailCount, 3);
  EXPECT_TRUE(store.emailModified);
  EXPECT_EQ(store.emailFileSize, 484);
  EXPECT_EQ(store.webCount, 0);
  // Compares addresses, because two equal arrays would not show that this is the member and not a
  // copy.
  EXPECT_EQ(&entriesOf(IndexKind::Email), &store.emailEntries);

  selectKind(IndexKind::Email);
  EXPECT_EQ(store.currentKind, IndexKind::Email);
  // Selecting a kind also sets the current file name from that kind's own name, so the two change
  // together.
  EXPECT_EQ(store.currentFileName, "/e/email.idx");
  selectKind(IndexKind::Web);
  EXPECT_EQ(store.currentFileName, "/w/web.idx");
}

TEST(IndexStore, BareFileName) {
  // The result is what follows the last slash, or the whole text when there is none. A path that
  // ends in a slash therefore gives an empty name.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/home/user/web.idx", "web.idx"},
      {"web.idx", "web.idx"},
      {"./a/b", "b"},
      {"dir/", ""},
      {"/", ""},
      {"", ""},
      {"C:\\DATA\\WEB.IDX", "C:\\DATA\\WEB.IDX"},  // not the native separator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(bareFileName(c.path), c.expected);
  }
}

TEST(IndexStore, UpperShownFollowsTheByteRule) {
  // Letters a to z lose 32, and so does a byte from A0 to BE that directly follows C3: C3 A9
  // becomes C3 89. The rule looks at one preceding byte and does not decode characters, so the
  // broken sequence E0 C3 A9 changes as well, and C3 61 changes because 61 is a plain "a".
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"web.idx", "WEB.IDX"},
      {"`az{@AZ[", "`AZ{@AZ["},
      {"caf\xC3\xA9", "CAF\xC3\x89"},            // é -> É
      {"\xC3\xA0\xC3\xBE", "\xC3\x80\xC3\x9E"},  // à þ -> À Þ
      {"\xC3\xB7", "\xC3\x97"},                  // ÷ (247) -> × (215), as the rule says
      {"\xC3\xBF", "\xC3\xBF"},                  // ÿ (255) unchanged
      {"\xC3\x9F", "\xC3\x9F"},                  // ß (223) unchanged
      {"\xC4\x81", "\xC4\x81"},                  // U+0101 unchanged
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},          // € unchanged
      {"\xC3", "\xC3"},                          // broken UTF-8 passes as it is
      {"\xC3\x61", "\xC3\x41"},
      {"\xE0\xC3\xA9", "\xE0\xC3\x89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(upperShown(c.text), c.expected);
  }
  // The folders are cut off before the name is raised, so their accented letters do not appear in
  // the result.
  EXPECT_EQ(shownFileName("/tmp/d\xC3\xA9j\xC3\xA0/caf\xC3\xA9.idx"), "CAF\xC3\x89.IDX");
}
