/*
 * Turns a MergeResult into text for the user without changing it. mergeReportLines writes the
 * summary, then a line per conflict and per untaken deletion, naming entries through namedVersion
 * and shownEntry. The labels must follow the order of the other copies given to the merge, since a
 * copy is known here by its position alone.
 */
#include "formats/merge_report.h"

#include <string_view>

#include "core/ansi.h"

namespace formats {
namespace {

// A slot of spaces alone has no last character to find and gives an empty text.
std::string trimmed(std::string_view slot) {
  const std::size_t end = slot.find_last_not_of(' ');
  return ansiToUtf8(end == std::string_view::npos ? std::string_view() : slot.substr(0, end + 1));
}

std::string counted(std::int32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string sideWords(const std::string& label, const SideCounts& side) {
  return label + ": " + std::to_string(side.taken) + " changed, " + std::to_string(side.added) +
         " added, " + std::to_string(side.deleted) + " deleted";
}

// The version whose name the deleted mark has not cut.
const IndexEntry& namedVersion(const IndexEntry& first, const IndexEntry& second) {
  // Callers pass the version the merge kept as first. When that is empty, or deleted while the
  // other exists, second is used, so a live name is shown if either has one.
  return first.empty() || (isDeleted(first) && !second.empty()) ? second : first;
}

}  // namespace

std::string shownEntry(const IndexEntry& entry) {
  std::string_view name = entryName(entry);
  // Drops the mark but cannot bring back the letter it replaced: a deleted "Anna" shows as "nna".
  if (isDeleted(entry)) name.remove_prefix(1);
  return trimmed(name) + " <" + trimmed(entryAddress(entry)) + ">";
}

std::string conflictWords(ConflictReason reason, const std::string& ours,
                          const std::string& theirs) {
  // There is no default case, so a compiler that checks enum switches can point at a reason added
  // later without words here.
  switch (reason) {
    case ConflictReason::BothChanged:
      return "changed differently in " + ours + " and " + theirs;
    case ConflictReason::ChangedAndDeleted:
      return "changed in " + ours + ", deleted in " + theirs;
    case ConflictReason::DeletedAndChanged:
      return "deleted in " + ours + ", changed in " + theirs;
    case ConflictReason::BothAdded:
      return "added differently in " + ours + " and " + theirs;
    case ConflictReason::Differs:
      return "differs between " + ours + " and " + theirs;
  }
  return "";
}

const char* conflictCode(ConflictReason reason) {
  switch (reason) {
    case ConflictReason::BothChanged:
      return "changed-both";
    case ConflictReason::ChangedAndDeleted:
      return "changed-deleted";
    case ConflictReason::DeletedAndChanged:
      return "deleted-changed";
    case ConflictReason::BothAdded:
      return "added-both";
    case ConflictReason::Differs:
      return "differs";
  }
  return "";
}

std::vector<std::string> mergeReportLines(const MergeResult& result, const MergeLabels& labels) {
  std::string summary =
      "merged into " + labels.out + ": " +
      counted(static_cast<std::int32_t>(result.entries.size()), "entry", "entries") + " (" +
      sideWords(labels.ours, result.ours);
  // Copies beyond the shorter list are left out of the summary, whereas the lines below use at(),
  // which throws std::out_of_range for a copy without a label.
  for (std::size_t c = 0; c < result.theirs.size() && c < labels.theirs.size(); ++c) {
    summary += "; " + sideWords(labels.theirs[c], result.theirs[c]);
  }
  if (result.alike > 0) summary += "; " + std::to_string(result.alike) + " alike on both sides";
  summary += "; " +
             counted(static_cast<std::int32_t>(result.conflicts.size()), "conflict", "conflicts") +
             ")";
  std::vector<std::string> lines{summary};
  for (const MergeConflict& c : result.conflicts) {
    const std::string& theirs = labels.theirs.at(c.copy);
    std::string line = "conflict: " + shownEntry(namedVersion(c.ours, c.theirs)) + ": " +
                       conflictWords(c.reason, labels.ours, theirs) + "; kept ";
    // An empty ours means the entry was removed there, which is told the same way as a marked one.
    line += (c.ours.empty() || isDeleted(c.ours) ? "deleted as in " : "as in ") + labels.ours;
    line += ", the version in " + theirs;
    line += labels.conflictsFile.empty() ? " not taken" : " went to " + labels.conflictsFile;
    lines.push_back(std::move(line));
  }
  for (const UntakenDeletion& d : result.untakenDeletions) {
    lines.push_back(labels.theirs.at(d.copy) + " marks " +
                    shownEntry(namedVersion(d.kept, d.entry)) + " deleted; not taken");
  }
  return lines;
}

}  // namespace formats
