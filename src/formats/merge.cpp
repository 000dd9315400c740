/*
 * Joins copies of one index by first pairing the entries that count as the same entry, then
 * choosing a version for each pair. pairEntries gives positions, not entries: the three-way merge
 * pairs each side with the base and then the leftovers of both sides with each other, while the
 * two-way merge pairs one copy at a time with the list built so far. Undecided versions reach the
 * result through a Collector, and a last size check turns too large a result into an error.
 */
#include "formats/merge.h"

#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/duplicate_set.h"

namespace formats {
namespace {

using Queues = std::unordered_map<std::string_view, std::deque<std::size_t>>;

// An E-mail entry's Name and Address slots without the first character, the
// one the deleted mark takes over.
std::string_view tailKey(const IndexEntry& entry) {
  return std::string_view(entry).substr(entry.empty() ? 0 : 1, NAME_WIDTH + ADDRESS_WIDTH - 1);
}

// Two versions that leave the entry in the same state.
bool alikeVersions(const IndexEntry& a, const IndexEntry& b) {
  // Two deleted versions count as alike by the mark alone, so a difference in their other slots
  // needs no decision.
  return a == b || (isDeleted(a) && isDeleted(b));
}

// A version's change from base counted on the copy it came from.
void countTaken(SideCounts& side, const IndexEntry& taken, const IndexEntry& base) {
  // An entry already marked in base is not deleted again: a change to it, or taking its mark off,
  // counts as taken.
  if (isDeleted(taken) && !isDeleted(base)) {
    ++side.deleted;
  } else {
    ++side.taken;
  }
}

// Records each conflict, but puts equal versions of theirs into conflictEntries once, as written_
// remembers what is already there. It writes through a reference, so the result must outlive it.
class Collector {
 public:
  explicit Collector(MergeResult& result) : result_(result) {}

  void conflict(std::size_t copy, ConflictReason reason, const IndexEntry& ours,
                const IndexEntry& theirs) {
    result_.conflicts.push_back({copy, reason, ours, theirs});
    if (written_.insert(theirs).second) result_.conflictEntries.push_back(theirs);
  }

 private:
  MergeResult& result_;
  std::unordered_set<std::string> written_;
};

Result<MergeResult> withinLimit(MergeResult result) {
  if (result.entries.size() > MERGE_LIMIT) {
    return Error{ErrorKind::TooLarge, 0,
                 "the merged index would hold " + std::to_string(result.entries.size()) +
                     " entries, more than the " + std::to_string(MERGE_LIMIT) + " an index holds"};
  }
  return result;
}

// out[k] is entries[at[k]], so a position in the picked list is turned back by looking it up in
// at.
std::vector<IndexEntry> picked(const std::vector<IndexEntry>& entries,
                               const std::vector<std::size_t>& at) {
  std::vector<IndexEntry> out;
  out.reserve(at.size());
  for (const std::size_t i : at) out.push_back(entries[i]);
  return out;
}

}  // namespace

// The mark overwrites and does not insert, so the slots keep their width and place: "Anna" becomes
// the mark and "nna". An empty entry stays empty.
IndexEntry markedDeleted(IndexEntry entry) {
  if (!entry.empty()) entry.front() = static_cast<char>(DELETED_MARK);
  return entry;
}

// Each entry of b is used at most once. Equal keys are matched first; a second pass, for E-mail
// only, lets a deleted entry still unpaired meet a live one.
std::vector<std::ptrdiff_t> pairEntries(IndexKind kind, const std::vector<IndexEntry>& a,
                                        const std::vector<IndexEntry>& b) {
  std::vector<std::ptrdiff_t> pairs(a.size(), -1);
  std::vector<bool> used(b.size(), false);
  Queues byKey;
  // Positions queue in b's order and leave from the front; with two alike in a and one in b, the
  // second stays -1. The map's keys are views, so b must not change while it is in use.
  for (std::size_t j = 0; j < b.size(); ++j) byKey[duplicateKey(kind, b[j])].push_back(j);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto found = byKey.find(duplicateKey(kind, a[i]));
    if (found == byKey.end() || found->second.empty()) continue;
    pairs[i] = static_cast<std::ptrdiff_t>(found->second.front());
    used[found->second.front()] = true;
    found->second.pop_front();
  }
  if (kind != IndexKind::Email) return pairs;
  // The mark replaced the first character of the name, so a deleted entry
  // meets its live version by the rest of the name and the address.
  Queues byTail;
  for (std::size_t j = 0; j < b.size(); ++j) {
    if (!used[j]) byTail[tailKey(b[j])].push_back(j);
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (pairs[i] >= 0) continue;
    const auto found = byTail.find(tailKey(a[i]));
    if (found == byTail.end()) continue;
    std::deque<std::size_t>& candidates = found->second;
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
      // Exactly one of the two must be deleted, since the tail alone is too weak: live "Bill" and
      // "Jill" at one address share "ill" and are different entries.
      if (isDeleted(a[i]) != isDeleted(b[*it])) {
        pairs[i] = static_cast<std::ptrdiff_t>(*it);
        candidates.erase(it);
        break;
      }
    }
  }
  return pairs;
}

// Walks ours first, then theirs for what ours lacks, which keeps ours' order. A base entry missing
// on both sides is met by neither loop and drops out uncounted.
Result<MergeResult> mergeThreeWay(IndexKind kind, const std::vector<IndexEntry>& base,
                                  const std::vector<IndexEntry>& ours,
                                  const std::vector<IndexEntry>& theirs) {
  MergeResult result;
  result.theirs.resize(1);
  SideCounts& theirCounts = result.theirs[0];
  Collector collect(result);

  const std::vector<std::ptrdiff_t> oursInBase = pairEntries(kind, ours, base);
  const std::vector<std::ptrdiff_t> theirsInBase = pairEntries(kind, theirs, base);
  std::vector<std::optional<std::size_t>> theirsOf(base.size());
  std::vector<bool> baseInOurs(base.size(), false);
  for (std::size_t j = 0; j < theirs.size(); ++j) {
    if (theirsInBase[j] >= 0) theirsOf[static_cast<std::size_t>(theirsInBase[j])] = j;
  }
  for (const std::ptrdiff_t b : oursInBase) {
    if (b >= 0) baseInOurs[static_cast<std::size_t>(b)] = true;
  }

  // Entries the base does not have, paired across the two sides.
  std::vector<std::size_t> oursNew, theirsNew;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    if (oursInBase[i] < 0) oursNew.push_back(i);
  }
  for (std::size_t j = 0; j < theirs.size(); ++j) {
    if (theirsInBase[j] < 0) theirsNew.push_back(j);
  }
  // These positions count within the picked lists, so both ends go back through oursNew and
  // theirsNew. If oursNew is {2, 5}, theirsNew {4} and newPairs {-1, 0}, then ours[5] and
  // theirs[4] are the same added entry.
  const std::vector<std::ptrdiff_t> newPairs =
      pairEntries(kind, picked(ours, oursNew), picked(theirs, theirsNew));
  std::vector<std::optional<std::size_t>> theirsAddedAlso(ours.size());
  std::vector<bool> theirsNewTaken(theirs.size(), false);
  for (std::size_t k = 0; k < oursNew.size(); ++k) {
    if (newPairs[k] < 0) continue;
    const std::size_t j = theirsNew[static_cast<std::size_t>(newPairs[k])];
    theirsAddedAlso[oursNew[k]] = j;
    theirsNewTaken[j] = true;
  }

  result.entries.reserve(ours.size() + theirsNew.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    const IndexEntry& o = ours[i];
    if (oursInBase[i] < 0) {
      if (!theirsAddedAlso[i]) {
        ++result.ours.added;
      } else if (alikeVersions(o, theirs[*theirsAddedAlso[i]])) {
        ++result.alike;
      } else {
        collect.conflict(0, ConflictReason::BothAdded, o, theirs[*theirsAddedAlso[i]]);
      }
      result.entries.push_back(o);
      continue;
    }
    const std::size_t bi = static_cast<std::size_t>(oursInBase[i]);
    const IndexEntry& b = base[bi];
    if (!theirsOf[bi]) {
      // Theirs removed it.
      if (o == b) {
        // A removal by theirs leaves a marked entry in the result instead of dropping it, and
        // counts only when base still had the entry live.
        result.entries.push_back(markedDeleted(o));
        if (!isDeleted(b)) ++theirCounts.deleted;
      } else if (isDeleted(o)) {
        result.entries.push_back(o);
        if (!isDeleted(b)) ++result.alike;
      } else {
        collect.conflict(0, ConflictReason::ChangedAndDeleted, o, markedDeleted(b));
        result.entries.push_back(o);
      }
      continue;
    }
    const IndexEntry& t = theirs[*theirsOf[bi]];
    if (o == b && t == b) {
      result.entries.push_back(o);
    } else if (o == b) {
      countTaken(theirCounts, t, b);
      result.entries.push_back(t);
    } else if (t == b) {
      countTaken(result.ours, o, b);
      result.entries.push_back(o);
    } else if (alikeVersions(o, t)) {
      ++result.alike;
      result.entries.push_back(o);
    } else {
      // Both cannot be deleted here, as alikeVersions took that case, so at most one of the two
      // tests below changes the reason.
      ConflictReason reason = ConflictReason::BothChanged;
      if (isDeleted(o) && !isDeleted(b)) reason = ConflictReason::DeletedAndChanged;
      if (isDeleted(t) && !isDeleted(b)) reason = ConflictReason::ChangedAndDeleted;
      collect.conflict(0, reason, o, t);
      result.entries.push_back(o);
    }
  }

  for (std::size_t j = 0; j < theirs.size(); ++j) {
    const IndexEntry& t = theirs[j];
    if (theirsInBase[j] < 0) {
      if (theirsNewTaken[j]) continue;
      ++theirCounts.added;
      result.entries.push_back(t);
      continue;
    }
    const std::size_t bi = static_cast<std::size_t>(theirsInBase[j]);
    if (baseInOurs[bi]) continue;
    // Ours removed it.
    const IndexEntry& b = base[bi];
    // Unlike a removal by theirs, one by ours puts nothing into entries; it is at most counted, or
    // becomes a conflict when theirs changed the entry.
    if (t == b) {
      if (!isDeleted(b)) ++result.ours.deleted;
    } else if (isDeleted(t)) {
      if (!isDeleted(b)) ++result.alike;
    } else {
      collect.conflict(0, ConflictReason::DeletedAndChanged, IndexEntry(), t);
    }
  }
  return withinLimit(std::move(result));
}

Result<MergeResult> mergeTwoWay(IndexKind kind, const std::vector<IndexEntry>& ours,
                                const std::vector<std::vector<IndexEntry>>& others) {
  MergeResult result;
  result.entries = ours;
  result.theirs.resize(others.size());
  Collector collect(result);
  for (std::size_t c = 0; c < others.size(); ++c) {
    const std::vector<IndexEntry>& other = others[c];
    // Paired against what the merge holds so far, before this copy adds to it.
    const std::vector<std::ptrdiff_t> pairs = pairEntries(kind, other, result.entries);
    // entries only grows at its end, so the positions in pairs stay valid while this copy's new
    // entries are appended.
    for (std::size_t j = 0; j < other.size(); ++j) {
      const IndexEntry& t = other[j];
      if (pairs[j] < 0) {
        if (isDeleted(t)) {
          result.untakenDeletions.push_back({c, t, IndexEntry()});
        } else {
          ++result.theirs[c].added;
          result.entries.push_back(t);
        }
        continue;
      }
      const IndexEntry& kept = result.entries[static_cast<std::size_t>(pairs[j])];
      if (kept == t) continue;
      // Only a version equal to the kept one but for the mark is a plain deletion; if another slot
      // differs too, or only kept is deleted, it is a conflict.
      if (isDeleted(t) && !isDeleted(kept) && markedDeleted(kept) == t) {
        result.untakenDeletions.push_back({c, t, kept});
      } else {
        collect.conflict(c, ConflictReason::Differs, kept, t);
      }
    }
    if (result.entries.size() > MERGE_LIMIT) break;
  }
  return withinLimit(std::move(result));
}

}  // namespace formats
