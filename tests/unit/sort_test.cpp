// Sort's removal of deleted entries and its quicksort, whose order of equal
// entries is fixed by the method: the expected orders below were traced by
// hand through its scans and exchanges.
#include "core/sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/index_store.h"

namespace {

// Entries named by their id, with key as the address: sorting by Address
// leaves the ids to show where equal entries went.
std::vector<IndexEntry> byAddress(const std::vector<std::pair<std::string, std::string>>& items) {
  std::vector<IndexEntry> entries;
  // What? stays empty, so two entries with the same address are equal in everything a sort by
  // Address compares.
  for (const auto& [id, key] : items) entries.push_back(makeEntry(id, key, ""));
  return entries;
}

// Joins the ids of the first count entries into one string, so that an order can be compared at a
// glance. An id is the name up to its first space, which drops the padding; find gives npos for a
// name without a space, and substr then takes it whole. The count must not exceed the vector's
// size, and 0 gives "".
std::string idsOf(const std::vector<IndexEntry>& entries, std::int32_t count) {
  std::string ids;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!ids.empty()) ids += ' ';
    ids += std::string(entryName(entries[i]).substr(0, entryName(entries[i]).find(' ')));
  }
  return ids;
}

}  // namespace

// The places of equal entries are part of what is promised, and they follow no simple rule: two
// equal entries keep their order, three or five come out reversed. A stable sort or std::sort in
// place of this method would order the keys correctly and still fail here.
TEST(Sort, EqualEntriesEndWhereTheMethodPutsThem) {
  // Descending is not the ascending result read backwards. For B A B A the ascending order is 4 2
  // 3 1, which backwards would be 1 3 2 4, but the expected descending order is 1 3 4 2.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> items;  // id, address
    bool descending;
    const char* expected;  // ids afterwards
  } cases[] = {
      {"two in order", {{"1", "A"}, {"2", "B"}}, false, "1 2"},
      {"two out of order", {{"1", "B"}, {"2", "A"}}, false, "2 1"},
      {"two equal keep their order", {{"1", "A"}, {"2", "A"}}, false, "1 2"},
      {"two equal, descending", {{"1", "A"}, {"2", "A"}}, true, "1 2"},
      {"three equal are reversed", {{"1", "A"}, {"2", "A"}, {"3", "A"}}, false, "3 2 1"},
      {"five equal are reversed",
       {{"1", "A"}, {"2", "A"}, {"3", "A"}, {"4", "A"}, {"5", "A"}},
       false,
       "5 4 3 2 1"},
      {"pairs of equals", {{"1", "B"}, {"2", "A"}, {"3", "B"}, {"4", "A"}}, false, "4 2 3 1"},
      {"pairs of equals, descending",
       {{"1", "B"}, {"2", "A"}, {"3", "B"}, {"4", "A"}},
       true,
       "1 3 4 2"},
      {"six with three keys",
       {{"1", "C"}, {"2", "A"}, {"3", "B"}, {"4", "A"}, {"5", "C"}, {"6", "B"}},
       false,
       "4 2 6 3 1 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IndexEntry> entries = byAddress(c.items);
    sortEntries(entries, static_cast<std::int32_t>(entries.size()), SORT_BY_ADDRESS, c.descending);
    EXPECT_EQ(idsOf(entries, static_cast<std::int32_t>(entries.size())), c.expected);
  }
}

TEST(Sort, ComparesUnsignedBytesFromTheKeyToTheEnd) {
  // The comparison runs from the start of the key to the end of the entry, so later fields decide
  // ties: Address and What? after Name, and What? after Address. Fields have fixed places, so a
  // name of 60 characters does not shift the address. Bytes count as unsigned: E9 is 233 and
  // follows z at 122, where a signed char would put it first. The deleted mark and the "a" after
  // it are separate literals because the hex escape would otherwise take the "a" as another digit.
  const struct {
    const char* what;
    IndexEntry a, b;
    int start;
    int expected;  // sign of compareEntries(a, b)
  } cases[] = {
      {"upper case before lower case", makeEntry("Zebra", "", ""), makeEntry("apple", "", ""),
       SORT_BY_NAME, -1},
      {"space before letters and digits", makeEntry("A", "", ""), makeEntry("A0", "", ""),
       SORT_BY_NAME, -1},
      {"bytes above 127 after z", makeEntry("z", "", ""), makeEntry("\xE9", "", ""), SORT_BY_NAME,
       -1},
      {"deleted mark sorts high",
       makeEntry("\xFB"
                 "a",
                 "", ""),
       makeEntry("z", "", ""), SORT_BY_NAME, 1},
      {"by name the address decides a tie", makeEntry("N", "b", ""), makeEntry("N", "a", ""),
       SORT_BY_NAME, 1},
      {"by name What? decides last", makeEntry("N", "a", "2"), makeEntry("N", "a", "1"),
       SORT_BY_NAME, 1},
      {"by address the name takes no part", makeEntry("B", "x", "w"), makeEntry("A", "x", "w"),
       SORT_BY_ADDRESS, 0},
      {"a full name sorts by address like a short one", makeEntry(std::string(60, 'n'), "a", ""),
       makeEntry("n", "b", ""), SORT_BY_ADDRESS, -1},
      {"by address What? decides a tie", makeEntry("A", "x", "2"), makeEntry("B", "x", "1"),
       SORT_BY_ADDRESS, 1},
      {"identical", makeEntry("N", "a", "w"), makeEntry("N", "a", "w"), SORT_BY_NAME, 0},
      {"a shorter entry first", "abc", "abcd", SORT_BY_NAME, -1},
      {"both shorter than the key start", "abc", "xyz", SORT_BY_ADDRESS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int got = compareEntries(c.a, c.b, c.start);
    // Only the sign is compared, since the size of the result is not promised; this turns 7 into 1
    // and -7 into -1.
    EXPECT_EQ((got > 0) - (got < 0), c.expected);
    // Swapping the two entries must turn the sign round, and equal entries must give 0 both ways,
    // or the sort's result would depend on which side an entry stood.
    const int back = compareEntries(c.b, c.a, c.start);
    EXPECT_EQ((back > 0) - (back < 0), -c.expected);
  }
}

TEST(Sort, OrdersByNameAndByAddressBothWays) {
  std::vector<IndexEntry> entries = {makeEntry("delta", "c", ""), makeEntry("Bravo", "a", ""),
                                     makeEntry("alpha", "d", ""), makeEntry("Charlie", "b", "")};
  // Each call sorts what the last one left. That is harmless here because no two names and no two
  // addresses are equal, so each order has only one possible result.
  sortEntries(entries, 4, SORT_BY_NAME, false);
  // Capitals come first by byte value: B is 66, C is 67, a is 97 and d is 100.
  EXPECT_EQ(idsOf(entries, 4), "Bravo Charlie alpha delta");
  sortEntries(entries, 4, SORT_BY_NAME, true);
  EXPECT_EQ(idsOf(entries, 4), "delta alpha Charlie Bravo");
  sortEntries(entries, 4, SORT_BY_ADDRESS, false);
  EXPECT_EQ(idsOf(entries, 4), "Bravo Charlie delta alpha");
  sortEntries(entries, 4, SORT_BY_ADDRESS, true);
  EXPECT_EQ(idsOf(entries, 4), "alpha delta Charlie Bravo");
}

TEST(Sort, SortsOnlyTheEntriesInUse) {
  std::vector<IndexEntry> entries = {makeEntry("c", "", ""), makeEntry("b", "", ""),
                                     makeEntry("a", "", ""), ""};
  // Only c and b are sorted. If the count were ignored, the empty slot and a would move to the
  // front.
  sortEntries(entries, 2, SORT_BY_NAME, false);
  EXPECT_EQ(idsOf(entries, 3), "b c a");
  EXPECT_EQ(entries[3], "");
  sortEntries(entries, 1, SORT_BY_NAME, true);  // one entry: nothing to do
  EXPECT_EQ(idsOf(entries, 3), "b c a");
}

TEST(Sort, RemovingDeletedEntriesKeepsTheOrderOfTheRest) {
  // Kept as a string of its own and joined with +, because in one literal the escape would swallow
  // a following a, b, c, d or e as a hex digit.
  const std::string del = "\xFB";
  const struct {
    const char* what;
    std::vector<std::string> names;
    const char* kept;
  } cases[] = {
      {"none deleted", {"a", "b", "c"}, "a b c"},
      {"some deleted", {del + "x", "a", del + "y", "b", "c", del + "z"}, "a b c"},
      {"all deleted", {del + "x", del + "y"}, ""},
      {"the mark elsewhere is no deletion", {"a" + del, "b"}, "a\xFB b"},
      {"five with two deleted", {"e", del + "d", "c", del + "b", "a"}, "e c a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IndexEntry> entries;
    for (const std::string& n : c.names) entries.push_back(makeEntry(n, "", ""));
    // The kept entries move together at the front and their number is returned. Only a mark in the
    // first byte of the name deletes: "a" followed by FB stays.
    const std::int32_t kept = removeDeleted(entries, static_cast<std::int32_t>(entries.size()));
    EXPECT_EQ(idsOf(entries, kept), c.kept);
    // The vector is not shortened, so the caller has to go on with the returned count and not with
    // size(). Of five entries with two deleted, e c a fill the first three slots and the vector
    // still has five.
    EXPECT_EQ(entries.size(), c.names.size());
  }
}
