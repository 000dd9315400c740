// Duplicates of each kind, trimmed changes, the deletion mark of an emptied
// name, and line breaks kept out of records.
#include "core/entry_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

IndexEntry entry(const std::string& name, const std::string& address, const std::string& what) {
  return makeEntry(name, address, what);
}

}  // namespace

TEST(EntryRules, DuplicatesByKind) {
  // The byte 0xfb in place of a name's first letter marks a deleted entry. The hex escape ends at
  // "o" only because that is no hex digit; a letter from a to f there would be read as part of it.
  std::vector<IndexEntry> stored = {
      entry("Example", "http://www.example.org/", "a site"),
      entry("Smith", "smith@example.org", ""),
      entry("\xfbones", "http://gone.example/", "deleted"),
      {},  // a free slot beyond the count never takes part
  };
  // expected is the index of the matching entry, or -1. A deleted entry still counts as a
  // duplicate, as index 2 shows.
  const struct {
    IndexKind kind;
    IndexEntry candidate;
    std::int32_t expected;
  } cases[] = {
      // Web: the Address slot alone decides, exactly.
      {IndexKind::Web, entry("Other name", "http://www.example.org/", "other"), 0},
      {IndexKind::Web, entry("Example", "HTTP://www.example.org/", "a site"), -1},
      {IndexKind::Web, entry("Example", "http://www.example.org/ x", "a site"), -1},
      {IndexKind::Web, entry("Anything", "http://gone.example/", ""), 2},
      // E-mail: Name and Address together.
      {IndexKind::Email, entry("Smith", "smith@example.org", "new comment"), 1},
      {IndexKind::Email, entry("John Smith", "smith@example.org", ""), -1},
      {IndexKind::Email, entry("smith", "smith@example.org", ""), -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findDuplicate(c.kind, c.candidate, stored, 3), c.expected)
        << std::string(entryName(c.candidate)) << "|" << std::string(entryAddress(c.candidate));
  }
  // Here the count takes in the free slot, and a blank address must still not match it.
  EXPECT_EQ(findDuplicate(IndexKind::Web, entry("x", "", ""), stored, 4), -1);
}

TEST(EntryRules, ChangedEntriesAreTrimmedAndAnEmptyNameMarksDeleted) {
  // Five letters and 55 spaces fill the 60 bytes of the Name slot. Deleting overwrites only the
  // first byte, so "mith" and the padding stay.
  const std::string previous = std::string("Smith") + std::string(55, ' ');
  EXPECT_EQ(changedEntry(previous, "  Smith  ", " a@b ", " what "), entry("Smith", "a@b", "what"));
  const IndexEntry deleted = changedEntry(previous, "   ", "a@b", "");
  EXPECT_EQ(deleted.substr(0, 60), std::string("\xfbmith") + std::string(55, ' '));
  EXPECT_TRUE(isDeleted(deleted));
  EXPECT_EQ(std::string(entryAddress(deleted)), "a@b" + std::string(57, ' '));
  EXPECT_EQ(deleted.size(), 240u);
}

TEST(EntryRules, TrimAndLineBreaks) {
  EXPECT_EQ(trimSpaces("  a b  "), "a b");
  EXPECT_EQ(trimSpaces("    "), "");
  // Only spaces are trimmed, so the leading tab stays.
  EXPECT_EQ(trimSpaces("\ta "), "\ta");
  // A CR LF pair becomes one space, while a lone CR or LF becomes one each, so the two final
  // breaks leave two spaces.
  EXPECT_EQ(lineBreaksAsSpaces("a\r\nb\nc\rd\n\n"), "a b c d  ");
  EXPECT_EQ(lineBreaksAsSpaces("plain"), "plain");
}
