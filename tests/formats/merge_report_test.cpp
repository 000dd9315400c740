// The merge's report: the summary with each copy's counts, and one line per
// entry not decided or deletion not taken, named by name and address.
#include "formats/merge_report.h"

#include <gtest/gtest.h>

namespace {

// Merges small indexes and compares the report line by line: first a summary with each copy's
// counts, then a line for each conflict and each deletion not taken. Labels supply the file names,
// matched to the copies by position.
TEST(MergeReport, NamesEachCopyAndEachUndecidedEntry) {
  const IndexEntry ann = makeEntry("Ann \xE9vans", "ann@x.org", "friend");
  const IndexEntry annWork = makeEntry("Ann \xE9vans", "ann@x.org", "work");
  const IndexEntry bob = makeEntry("Bob", "bob@x.org", "");
  const Result<formats::MergeResult> merged = formats::mergeTwoWay(
      IndexKind::Email, {ann, bob}, {{annWork}, {formats::markedDeleted(bob)}});
  ASSERT_TRUE(merged.ok());
  // In order: the target, ours, the copies as they were passed to the merge, and the conflicts
  // file.
  formats::MergeLabels labels{
      "email.idx", "email.idx", {"laptop.idx", "stick.idx"}, "email-conflicts.idx"};
  // The stick's mark on Bob adds nothing to its deleted count, so both entries remain. The name's
  // single byte E9 comes out as the UTF-8 pair C3 A9.
  EXPECT_EQ(
      formats::mergeReportLines(merged.value(), labels),
      (std::vector<std::string>{
          "merged into email.idx: 2 entries (email.idx: 0 changed, 0 added, 0 deleted; "
          "laptop.idx: 0 changed, 0 added, 0 deleted; stick.idx: 0 changed, 0 added, 0 "
          "deleted; 1 conflict)",
          "conflict: Ann \xC3\xA9vans <ann@x.org>: differs between email.idx and "
          "laptop.idx; kept as in email.idx, the version in laptop.idx went to email-conflicts.idx",
          "stick.idx marks Bob <bob@x.org> deleted; not taken"}));
}

TEST(MergeReport, ADeletionOursKeepsAndNoConflictsFile) {
  const IndexEntry a = makeEntry("Alpha", "a.org", "one");
  const IndexEntry changed = makeEntry("Alpha", "a.org", "two");
  // Base, ours, theirs: ours no longer has the entry and theirs changed it. The deletion stands,
  // hence 0 entries.
  const Result<formats::MergeResult> merged =
      formats::mergeThreeWay(IndexKind::Web, {a}, {}, {changed});
  ASSERT_TRUE(merged.ok());
  // The empty last label means no conflicts file, so the report says "not taken" instead of naming
  // one.
  const std::vector<std::string> lines =
      formats::mergeReportLines(merged.value(), {"web.idx", "ours", {"theirs"}, ""});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "merged into web.idx: 0 entries (ours: 0 changed, 0 added, 0 deleted; theirs: 0 "
            "changed, 0 added, 0 deleted; 1 conflict)");
  EXPECT_EQ(lines[1],
            "conflict: Alpha <a.org>: deleted in ours, changed in theirs; kept deleted as in ours, "
            "the version in theirs not taken");
}

}  // namespace
