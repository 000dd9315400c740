// The merge of copies of an index: the three-way rules for both kinds as one
// table, the union of several copies without a base, and the size limit.
#include "formats/merge.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace formats {
// Checks how copies of an index are merged, with a common base and without one. Each row of
// THREE_WAY_CASES holds the inputs and the expected outcome, and the ThreeWay test passes it
// through mergeThreeWay and compares entries, counts and conflicts. The TwoWay tests join copies
// without a base, where a missing entry says nothing and a deleted mark is only reported. In both,
// a conflict does not stop the merge: the version already held stays, and the other goes to
// conflictEntries. The printer here stands in namespace formats so that the test library finds it
// through the argument's type.
std::ostream& operator<<(std::ostream& out, const SideCounts& c) {
  return out << "{taken " << c.taken << ", added " << c.added << ", deleted " << c.deleted << "}";
}
}  // namespace formats

namespace {

using formats::ConflictReason;
using formats::markedDeleted;
using formats::MergeResult;
using formats::SideCounts;
using Entries = std::vector<IndexEntry>;

// Shortens the constants below; the third field may be left out and is then empty.
IndexEntry entry(const char* name, const char* address, const char* what = "") {
  return makeEntry(name, address, what);
}

// Web: known by the address.
const IndexEntry A = entry("Alpha", "a.org", "one");
// Same address as A, so this is the same site with a changed name and not a second entry.
const IndexEntry A_RENAMED = entry("Alpha new", "a.org", "one");
const IndexEntry A_OTHER = entry("Alpha", "a.org", "other");
// The address differs only in letter case, which is enough to make it another site.
const IndexEntry A_CAPITALS = entry("Alpha", "A.ORG", "one");
const IndexEntry B = entry("Beta", "b.org");
const IndexEntry B_OTHER = entry("Beta", "b.org", "changed");
const IndexEntry C = entry("Gamma", "c.org");
const IndexEntry D = entry("Delta", "d.org");
// E-mail: known by the name and the address.
const IndexEntry ANN = entry("Ann Smith", "ann@x.org", "friend");
// Name and address are those of ANN, so this counts as a change of her entry; the next two have
// another name and count as entries of their own.
const IndexEntry ANN_WORK = entry("Ann Smith", "ann@x.org", "work");
const IndexEntry ANN_RENAMED = entry("Ann Smith-Jones", "ann@x.org", "friend");
const IndexEntry ANN_SHORT = entry("Ann S.", "ann@x.org");
const IndexEntry BOB = entry("Bob", "bob@x.org");
// Differs from BOB in the first letter of the name only, for the case where a marked BOB must not
// be taken for this entry.
const IndexEntry BOB_AS_DNN = entry("Dob", "bob@x.org");

// What a row expects of a conflict. The version kept from ours is not part of it, since the merged
// entries already show it.
struct Conflict {
  ConflictReason reason;
  IndexEntry theirs;
};

struct ThreeWayCase {
  const char* name;
  IndexKind kind;
  Entries base, ours, theirs, merged;
  // What each side alone brought in, written as {taken, added, deleted}.
  SideCounts oursCounts, theirsCounts;
  // Changes that both sides made in the same way. They are counted here once and in neither side's
  // counts.
  std::int32_t alike;
  std::vector<Conflict> conflicts;
};

void PrintTo(const ThreeWayCase& c, std::ostream* out) { *out << c.name; }

const IndexKind WEB = IndexKind::Web;
const IndexKind MAIL = IndexKind::Email;

// The fields follow ThreeWayCase: base, ours, theirs, merged, both counts, alike, conflicts. An
// entry changed by one side only is taken from that side: {A}, {A_RENAMED}, {A} gives A_RENAMED
// and {1, 0, 0} for ours. The sides are not treated alike when an entry is missing: one that ours
// removed leaves the result, while one that theirs removed stays in it with a deleted mark.
// Entries keep the order of ours, and new ones from theirs follow. Undecided entries add to no
// count.
const ThreeWayCase THREE_WAY_CASES[] = {
    {"unchanged", WEB, {A, B}, {A, B}, {A, B}, {A, B}, {}, {}, 0, {}},
    {"changed by ours", WEB, {A}, {A_RENAMED}, {A}, {A_RENAMED}, {1, 0, 0}, {}, 0, {}},
    {"changed by theirs", WEB, {A}, {A}, {A_RENAMED}, {A_RENAMED}, {}, {1, 0, 0}, 0, {}},
    {"changed alike", WEB, {A}, {A_RENAMED}, {A_RENAMED}, {A_RENAMED}, {}, {}, 1, {}},
    {"changed differently",
     WEB,
     {A},
     {A_RENAMED},
     {A_OTHER},
     {A_RENAMED},
     {},
     {},
     0,
     {{ConflictReason::BothChanged, A_OTHER}}},
    {"added by ours", WEB, {A}, {A, B}, {A}, {A, B}, {0, 1, 0}, {}, 0, {}},
    {"added by theirs, after ours' entries", WEB, {A}, {A}, {B, A}, {A, B}, {}, {0, 1, 0}, 0, {}},
    {"added alike", WEB, {}, {B}, {B}, {B}, {}, {}, 1, {}},
    {"added differently",
     WEB,
     {},
     {B},
     {B_OTHER},
     {B},
     {},
     {},
     0,
     {{ConflictReason::BothAdded, B_OTHER}}},
    {"marked by theirs",
     WEB,
     {A, B},
     {A, B},
     {A, markedDeleted(B)},
     {A, markedDeleted(B)},
     {},
     {0, 0, 1},
     0,
     {}},
    {"removed by theirs: marked",
     WEB,
     {A, B},
     {A, B},
     {A},
     {A, markedDeleted(B)},
     {},
     {0, 0, 1},
     0,
     {}},
    {"removed by ours", WEB, {A, B}, {A}, {A, B}, {A}, {0, 0, 1}, {}, 0, {}},
    {"marked by ours, removed by theirs",
     WEB,
     {A, B},
     {A, markedDeleted(B)},
     {A},
     {A, markedDeleted(B)},
     {},
     {},
     1,
     {}},
    {"changed by ours, marked by theirs",
     WEB,
     {A},
     {A_RENAMED},
     {markedDeleted(A)},
     {A_RENAMED},
     {},
     {},
     0,
     {{ConflictReason::ChangedAndDeleted, markedDeleted(A)}}},
    {"changed by ours, removed by theirs",
     WEB,
     {A, B},
     {A_RENAMED, B},
     {B},
     {A_RENAMED, B},
     {},
     {},
     0,
     {{ConflictReason::ChangedAndDeleted, markedDeleted(A)}}},
    {"removed by ours, changed by theirs",
     WEB,
     {A, B},
     {B},
     {A_OTHER, B},
     {B},
     {},
     {},
     0,
     {{ConflictReason::DeletedAndChanged, A_OTHER}}},
    {"marked by ours, changed by theirs",
     WEB,
     {A},
     {markedDeleted(A)},
     {A_OTHER},
     {markedDeleted(A)},
     {},
     {},
     0,
     {{ConflictReason::DeletedAndChanged, A_OTHER}}},
    {"ours' order, then theirs' new entries",
     WEB,
     {A, B, C},
     {C, A, B},
     {D, A, B, C},
     {C, A, B, D},
     {},
     {0, 1, 0},
     0,
     {}},
    {"an address in other letter case is another site",
     WEB,
     {A},
     {A},
     {A, A_CAPITALS},
     {A, A_CAPITALS},
     {},
     {0, 1, 0},
     0,
     {}},
    {"e-mail: What? changed by theirs",
     MAIL,
     {ANN, BOB},
     {ANN, BOB},
     {ANN_WORK, BOB},
     {ANN_WORK, BOB},
     {},
     {1, 0, 0},
     0,
     {}},
    {"e-mail: marked by ours, known by the rest of its name",
     MAIL,
     {ANN, BOB},
     {markedDeleted(ANN), BOB},
     {ANN, BOB},
     {markedDeleted(ANN), BOB},
     {0, 0, 1},
     {},
     0,
     {}},
    {"e-mail: marked by ours, the mark's letter on another entry",
     MAIL,
     {BOB, BOB_AS_DNN},
     {markedDeleted(BOB), BOB_AS_DNN},
     {BOB, BOB_AS_DNN},
     {markedDeleted(BOB), BOB_AS_DNN},
     {0, 0, 1},
     {},
     0,
     {}},
    {"e-mail: removed by theirs",
     MAIL,
     {ANN, BOB},
     {ANN, BOB},
     {BOB},
     {markedDeleted(ANN), BOB},
     {},
     {0, 0, 1},
     0,
     {}},
    {"e-mail: marked on both",
     MAIL,
     {ANN},
     {markedDeleted(ANN)},
     {markedDeleted(ANN)},
     {markedDeleted(ANN)},
     {},
     {},
     1,
     {}},
    {"e-mail: What? changed by ours, marked by theirs",
     MAIL,
     {ANN},
     {ANN_WORK},
     {markedDeleted(ANN)},
     {ANN_WORK},
     {},
     {},
     0,
     {{ConflictReason::ChangedAndDeleted, markedDeleted(ANN)}}},
    {"e-mail: the same address under another name is another entry",
     MAIL,
     {ANN},
     {ANN},
     {ANN, ANN_SHORT},
     {ANN, ANN_SHORT},
     {},
     {0, 1, 0},
     0,
     {}},
    {"e-mail: a renamed entry is removed and added",
     MAIL,
     {ANN, BOB},
     {ANN_RENAMED, BOB},
     {ANN, BOB},
     {ANN_RENAMED, BOB},
     {0, 1, 1},
     {},
     0,
     {}},
    {"e-mail: What? changed differently",
     MAIL,
     {ANN},
     {ANN_WORK},
     {entry("Ann Smith", "ann@x.org", "school")},
     {ANN_WORK},
     {},
     {},
     0,
     {{ConflictReason::BothChanged, entry("Ann Smith", "ann@x.org", "school")}}},
};

class ThreeWay : public ::testing::TestWithParam<ThreeWayCase> {};

TEST_P(ThreeWay, TakesEachSidesChangeAndKeepsTheUndecided) {
  const ThreeWayCase& c = GetParam();
  const Result<MergeResult> merged = formats::mergeThreeWay(c.kind, c.base, c.ours, c.theirs);
  // The merge can fail, and value() below is meaningful only when it did not.
  ASSERT_TRUE(merged.ok()) << merged.error().what;
  const MergeResult& r = merged.value();
  EXPECT_EQ(r.entries, c.merged);
  EXPECT_EQ(r.ours, c.oursCounts);
  // A three-way merge has a single other copy, so there is exactly one set of counts for theirs.
  ASSERT_EQ(r.theirs.size(), 1u);
  EXPECT_EQ(r.theirs[0], c.theirsCounts);
  EXPECT_EQ(r.alike, c.alike);
  // Has to stop the test on a difference, as the loop indexes both lists by the same i.
  ASSERT_EQ(r.conflicts.size(), c.conflicts.size());
  Entries conflictEntries;
  for (std::size_t i = 0; i < c.conflicts.size(); ++i) {
    EXPECT_EQ(r.conflicts[i].reason, c.conflicts[i].reason) << i;
    EXPECT_EQ(r.conflicts[i].theirs, c.conflicts[i].theirs) << i;
    conflictEntries.push_back(c.conflicts[i].theirs);
  }
  // The versions not taken, in the order of the conflicts. An entry that theirs simply lacks
  // appears here as its marked form.
  EXPECT_EQ(r.conflictEntries, conflictEntries);
  // With a base every deletion is either carried out or a conflict, so none is left to report.
  EXPECT_TRUE(r.untakenDeletions.empty());
}

std::string caseName(const ::testing::TestParamInfo<ThreeWayCase>& info) {
  std::string name;
  for (const char ch : std::string(info.param.name)) {
    // Test names allow only letters, digits and underscores. The cast is needed because isalnum is
    // undefined for negative char values.
    name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  }
  // The index in front keeps the names unique even if two become equal once their punctuation is
  // replaced: the second row is "1_changed_by_ours".
  return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThreeWay, ::testing::ValuesIn(THREE_WAY_CASES), caseName);

TEST(TwoWay, ThreeCopiesJoinByIdentityAndTheFirstVersionWins) {
  const IndexEntry cOther = entry("Gamma", "c.org", "changed");
  const IndexEntry gone = markedDeleted(entry("Epsilon", "e.org"));
  const Result<MergeResult> merged =
      formats::mergeTwoWay(WEB, {A, B}, {{A_OTHER, C, markedDeleted(B)}, {cOther, D, A, gone, B}});
  ASSERT_TRUE(merged.ok());
  const MergeResult& r = merged.value();
  // A and B from ours, C from the first copy, D from the second. The second copy's A and B equal
  // the ones held and change nothing.
  EXPECT_EQ(r.entries, (Entries{A, B, C, D}));
  ASSERT_EQ(r.theirs.size(), 2u);
  // C is the one entry added. A_OTHER is a conflict and the mark on B is not taken, so neither is
  // counted.
  EXPECT_EQ(r.theirs[0], (SideCounts{0, 1, 0}));
  EXPECT_EQ(r.theirs[1], (SideCounts{0, 1, 0}));
  ASSERT_EQ(r.conflicts.size(), 2u);
  EXPECT_EQ(r.conflicts[0].copy, 0u);
  // Without a base nobody can tell which side changed the entry, so the version of ours is kept
  // and the difference reported.
  EXPECT_EQ(r.conflicts[0].ours, A);
  EXPECT_EQ(r.conflicts[0].theirs, A_OTHER);
  EXPECT_EQ(r.conflicts[1].copy, 1u);
  EXPECT_EQ(r.conflicts[1].ours, C);  // the copy that brought it first keeps its version
  EXPECT_EQ(r.conflicts[1].theirs, cOther);
  EXPECT_EQ(r.conflictEntries, (Entries{A_OTHER, cOther}));
  // A deleted mark is reported, never taken, and brings no new entry.
  ASSERT_EQ(r.untakenDeletions.size(), 2u);
  EXPECT_EQ(r.untakenDeletions[0].copy, 0u);
  EXPECT_EQ(r.untakenDeletions[0].entry, markedDeleted(B));
  EXPECT_EQ(r.untakenDeletions[1].copy, 1u);
  EXPECT_EQ(r.untakenDeletions[1].entry, gone);
}

TEST(TwoWay, AnEmailMarkIsReportedAndAnEntryOursDeletedIsAConflict) {
  const Result<MergeResult> merged =
      formats::mergeTwoWay(MAIL, {ANN, markedDeleted(BOB)}, {{markedDeleted(ANN), BOB}});
  ASSERT_TRUE(merged.ok());
  const MergeResult& r = merged.value();
  // Ours is kept on both entries. The copy's mark on ANN is not taken, and the live BOB in the
  // copy does not undo the mark that ours has on it.
  EXPECT_EQ(r.entries, (Entries{ANN, markedDeleted(BOB)}));
  ASSERT_EQ(r.untakenDeletions.size(), 1u);
  EXPECT_EQ(r.untakenDeletions[0].entry, markedDeleted(ANN));
  // The two directions are reported differently: a mark in the copy is an untaken deletion, a mark
  // in ours against a live entry is a conflict.
  EXPECT_EQ(r.conflictEntries, (Entries{BOB}));
}

TEST(TwoWay, CopiesWithTheSameEntryTwiceKeepBoth) {
  const Result<MergeResult> merged = formats::mergeTwoWay(WEB, {A, A}, {{A, A, A}});
  ASSERT_TRUE(merged.ok());
  // Equal entries are paired one to one: the first two of the copy meet the two of ours, and the
  // third finds no partner and is added. The result is neither 1 nor 5 entries.
  EXPECT_EQ(merged.value().entries, (Entries{A, A, A}));
}

// Builds entries such as ours0.org and ours1.org. A web entry is known by its address, so the
// shared name does no harm, and different prefixes keep two lists from having any entry in common.
Entries distinctSites(int count, const char* prefix) {
  Entries out;
  for (int i = 0; i < count; ++i) {
    const std::string address = std::string(prefix) + std::to_string(i) + ".org";
    out.push_back(makeEntry("Site", address, ""));
  }
  return out;
}

TEST(MergeLimit, AResultPastTheRecordsAnIndexHoldsIsRefused) {
  const Entries ours = distinctSites(3000, "ours");
  // Both sides of the limit: 3000 + 2001 = 5001 still fits, 3000 + 2002 = 5002 is one too many.
  for (const int theirCount : {2001, 2002}) {
    const Entries theirs = distinctSites(theirCount, "theirs");
    const bool fits = 3000 + theirCount <= 5001;
    // With an empty base every entry counts as added, so the three-way result is as large as the
    // two lists together, like the two-way one.
    const Result<MergeResult> three = formats::mergeThreeWay(WEB, {}, ours, theirs);
    const Result<MergeResult> two = formats::mergeTwoWay(WEB, ours, {theirs});
    // Goes through pointers so that both results get the same checks without copying thousands of
    // entries.
    for (const Result<MergeResult>* r : {&three, &two}) {
      ASSERT_EQ(r->ok(), fits) << theirCount;
      if (fits) {
        EXPECT_EQ(r->value().entries.size(), 5001u);
      } else {
        EXPECT_EQ(r->error().kind, ErrorKind::TooLarge);
        // The error has to give the size that was reached as well as the limit.
        EXPECT_NE(r->error().what.find("5002 entries, more than the 5001"), std::string::npos)
            << r->error().what;
      }
    }
  }
}

// The result has one number for each entry of the first list: the index of its partner in the
// second, or -1. The first A gets 0 and the second A gets 1; the third A has no partner left, and
// B never had one. C in the second list stays unpaired and leaves no trace here.
TEST(PairEntries, TheKthOfSeveralAlikePairsWithTheKth) {
  EXPECT_EQ(formats::pairEntries(WEB, {A, B, A, A}, {A, A, C}),
            (std::vector<std::ptrdiff_t>{0, -1, 1, -1}));
}

}  // namespace
