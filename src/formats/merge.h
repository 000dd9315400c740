// Two or more copies of one index joined into one without losing an entry.
// An entry is known by what the typed-entry duplicate rule compares (Web: the
// Address slot; E-mail: the Name and Address slots), exact bytes; an E-mail
// entry marked deleted is still known by the rest of its name. With the copy
// both sides started from, each side's change is taken; without it, the
// first copy wins every difference. Whatever is not taken is handed back for
// a conflicts file, so nothing is lost. Pure C++ over core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "core/result.h"

namespace formats {

// The records an index file may hold: the reader takes MAX_ENTRIES + 1 lines.
constexpr std::size_t MERGE_LIMIT = MAX_ENTRIES + 1;

// How one copy's entries went into the result.
struct SideCounts {
  std::int32_t taken = 0;    // a changed version of an entry taken from this copy
  std::int32_t added = 0;    // an entry only this copy has
  std::int32_t deleted = 0;  // a deletion (mark or removal) taken from this copy
  friend bool operator==(const SideCounts&, const SideCounts&) = default;
};

enum class ConflictReason {
  BothChanged,        // changed differently on both sides
  ChangedAndDeleted,  // changed by ours, deleted by theirs
  DeletedAndChanged,  // deleted by ours, changed by theirs
  BothAdded,          // added on both sides in different versions
  Differs,            // no base: the copies hold different versions
};

// An entry the merge could not decide. Ours' version stays in the result;
// theirs' goes to the conflicts file.
struct MergeConflict {
  std::size_t copy = 0;  // which of the other copies, from 0
  ConflictReason reason = ConflictReason::Differs;
  IndexEntry ours;    // empty when ours no longer has the entry
  IndexEntry theirs;  // as written to the conflicts file (a deletion: the base marked deleted)
};

// A deletion of a copy that a merge without a base reports but does not take.
struct UntakenDeletion {
  std::size_t copy = 0;
  IndexEntry entry;  // that copy's version, marked deleted
  IndexEntry kept;   // the version the merge keeps; empty when it keeps none
};

struct MergeResult {
  std::vector<IndexEntry> entries;  // ours' order, then each other copy's new entries
  SideCounts ours;
  std::vector<SideCounts> theirs;  // one per other copy
  std::int32_t alike = 0;          // changed or added the same way on both sides, taken once
  std::vector<MergeConflict> conflicts;
  std::vector<IndexEntry> conflictEntries;  // theirs' undecided versions, each once, in order
  std::vector<UntakenDeletion> untakenDeletions;
};

// The three-way merge of ours and theirs from base. TooLarge, and nothing
// merged, when the result would hold more than MERGE_LIMIT entries.
Result<MergeResult> mergeThreeWay(IndexKind kind, const std::vector<IndexEntry>& base,
                                  const std::vector<IndexEntry>& ours,
                                  const std::vector<IndexEntry>& theirs);

// The union of ours and every other copy, in turn, by identity; ours (or the
// copy that brought an entry first) keeps its version of every entry.
Result<MergeResult> mergeTwoWay(IndexKind kind, const std::vector<IndexEntry>& ours,
                                const std::vector<std::vector<IndexEntry>>& others);

// The entry with the deleted mark as its first character.
IndexEntry markedDeleted(IndexEntry entry);

// For each entry of a, the entry of b that is the same entry, or -1; the
// k-th of several alike in a pairs with the k-th in b.
std::vector<std::ptrdiff_t> pairEntries(IndexKind kind, const std::vector<IndexEntry>& a,
                                        const std::vector<IndexEntry>& b);

}  // namespace formats
