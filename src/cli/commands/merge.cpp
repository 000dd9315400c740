// merge: copies of one index joined into one file, by the change each side
// made since a base (three-way, and as git's merge driver) or by identity
// (two-way, also for the conflict copies file-sync tools leave). What is not
// decided stays as in the first copy and goes to a conflicts file beside the
// result. Exit 0 clean, 1 with conflicts (the result still written), 2 for
// bad usage or a file that cannot be read or written.
#include "formats/merge.h"

#include <sys/stat.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/trash.h"
#include "formats/json.h"
#include "formats/merge_report.h"
#include "formats/sync_conflicts.h"

namespace cli {
namespace {

struct MergeOptions {
  // OURS THEIRS...; with --git BASE OURS THEIRS [PATH]; with --conflicts FILE.
  std::vector<std::string> files;
  std::string base, output, kind;
  bool git = false, conflicts = false, json = false, backup = false;
};

// A file read for the merge. Lines the reader passes over would be lost from
// the result, so such a file is refused like an unreadable one.
std::vector<IndexEntry> readCopy(const std::string& path, bool missingIsEmpty = false) {
  try {
    return loadIndex(path, Use::Rewrite, missingIsEmpty);
  } catch (const Failure& f) {
    throw Failure{EXIT_ERROR, f.message + "; nothing merged"};
  }
}

// The undecided entries added to those a conflicts file already holds, each once.
std::vector<IndexEntry> withEarlierConflicts(const std::string& path,
                                             const std::vector<IndexEntry>& fresh) {
  std::vector<IndexEntry> entries = readCopy(path, true);
  std::unordered_set<std::string> held(entries.begin(), entries.end());
  for (const IndexEntry& e : fresh) {
    if (held.insert(e).second) entries.push_back(e);
  }
  if (entries.size() > formats::MERGE_LIMIT) {
    throw Failure{EXIT_ERROR, path + " would hold " + std::to_string(entries.size()) +
                                  " entries, more than the " +
                                  std::to_string(formats::MERGE_LIMIT) +
                                  " an index holds; nothing merged"};
  }
  return entries;
}

// An entry of the report, null where a side has none.
nlohmann::ordered_json entryJson(const IndexEntry& entry) {
  if (entry.empty()) return nullptr;
  return formats::entryFieldsJson(entry);
}

nlohmann::ordered_json sideJson(const std::string& file, const char* role,
                                const formats::SideCounts& side) {
  return {{"file", file},
          {"role", role},
          {"changed", side.taken},
          {"added", side.added},
          {"deleted", side.deleted}};
}

std::string reportJson(const formats::MergeResult& r, const formats::MergeLabels& labels,
                       const std::vector<std::string>& trashed) {
  nlohmann::ordered_json copies = nlohmann::ordered_json::array();
  copies.push_back(sideJson(labels.ours, "ours", r.ours));
  for (std::size_t c = 0; c < r.theirs.size(); ++c) {
    copies.push_back(sideJson(labels.theirs[c], "theirs", r.theirs[c]));
  }
  nlohmann::ordered_json conflicts = nlohmann::ordered_json::array();
  for (const formats::MergeConflict& c : r.conflicts) {
    conflicts.push_back({{"copy", labels.theirs[c.copy]},
                         {"reason", formats::conflictCode(c.reason)},
                         {"ours", entryJson(c.ours)},
                         {"theirs", entryJson(c.theirs)}});
  }
  nlohmann::ordered_json untaken = nlohmann::ordered_json::array();
  for (const formats::UntakenDeletion& d : r.untakenDeletions) {
    // The entry by the version kept, whose name the mark has not cut.
    untaken.push_back(
        {{"copy", labels.theirs[d.copy]}, {"entry", entryJson(d.kept.empty() ? d.entry : d.kept)}});
  }
  const nlohmann::ordered_json report = {
      {"output", labels.out},
      {"entries", r.entries.size()},
      {"copies", copies},
      {"alike", r.alike},
      {"conflicts", conflicts},
      {"conflicts_file", r.conflicts.empty() || labels.conflictsFile.empty()
                             ? nlohmann::ordered_json(nullptr)
                             : nlohmann::ordered_json(labels.conflictsFile)},
      {"untaken_deletions", untaken},
      {"trashed", trashed}};
  return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// What one run merges, from where, into where.
struct Plan {
  std::string base;  // empty: two-way
  std::string ours;
  std::vector<std::string> theirs;
  std::string out;
  std::string conflictsFile;  // empty: none
  std::string kindPath;       // the name that tells the kind
  formats::MergeLabels labels;
};

// Whether out names an existing file that is none of the copies: replacing
// it would lose what it holds.
bool isOtherFile(const std::string& out, const std::vector<std::string>& copies,
                 const std::string& base) {
  struct stat target {};
  if (::stat(out.c_str(), &target) != 0) return false;
  std::vector<std::string> all = copies;
  if (!base.empty()) all.push_back(base);
  for (const std::string& copy : all) {
    struct stat info {};
    if (::stat(copy.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
        info.st_ino == target.st_ino) {
      return false;
    }
  }
  return true;
}

Plan planFor(const MergeOptions& o) {
  Plan plan;
  const std::vector<std::string>& files = o.files;
  const int modes = (o.git ? 1 : 0) + (o.conflicts ? 1 : 0);
  if (modes > 1) throw Failure{EXIT_ERROR, "give --git or --conflicts, not both"};
  if (o.git) {
    if (files.size() < 3 || files.size() > 4) {
      throw Failure{EXIT_ERROR,
                    "--git takes BASE OURS THEIRS and the path in the repository "
                    "(git's %O %A %B %P)"};
    }
    if (!o.base.empty() || !o.output.empty()) {
      throw Failure{EXIT_ERROR, "--git writes into OURS from BASE; --base and -o do not apply"};
    }
    plan.base = files[0];
    plan.ours = plan.out = files[1];
    plan.theirs = {files[2]};
    plan.kindPath = files.size() == 4 ? files[3] : files[1];
    if (files.size() == 4) plan.conflictsFile = formats::conflictsFileName(files[3]);
    plan.labels = {files.size() == 4 ? files[3] : "ours", "ours", {"theirs"}, plan.conflictsFile};
    return plan;
  }
  if (o.conflicts) {
    if (files.size() != 1 || !o.base.empty() || !o.output.empty()) {
      throw Failure{EXIT_ERROR, "--conflicts takes one FILE, merged into itself"};
    }
    plan.ours = plan.out = plan.kindPath = files[0];
    const Result<std::vector<std::string>> copies = formats::findConflictCopies(files[0]);
    if (!copies) throw Failure{EXIT_ERROR, copies.error().what};
    plan.theirs = copies.value();
  } else {
    if (files.size() < 2) throw Failure{EXIT_ERROR, "merge takes OURS and at least one THEIRS"};
    if (!o.base.empty() && files.size() != 2) {
      throw Failure{EXIT_ERROR, "with --base, merge takes one OURS and one THEIRS"};
    }
    plan.base = o.base;
    plan.ours = files[0];
    plan.theirs.assign(files.begin() + 1, files.end());
    plan.out = o.output.empty() ? files[0] : o.output;
    plan.kindPath = plan.out;
    if (!o.output.empty() && isOtherFile(plan.out, files, o.base)) {
      throw Failure{EXIT_ERROR, plan.out +
                                    " already exists and is none of the copies merged; give it "
                                    "as a copy to merge it too, or another -o; nothing merged"};
    }
  }
  plan.conflictsFile = formats::conflictsFileName(plan.out);
  plan.labels = {plan.out, plan.ours, plan.theirs, plan.conflictsFile};
  return plan;
}

// Whether each copy has a trash to go to, asked before anything is written.
void checkTrash(const std::vector<std::string>& copies) {
  for (const std::string& path : copies) {
    const Result<std::string> trash = trashFor(path);
    if (!trash) {
      throw Failure{EXIT_ERROR, "cannot move " + path + " to the trash: " + trash.error().what +
                                    "; nothing merged"};
    }
  }
}

// Moves each merged copy to the trash; the ones moved. A copy that cannot
// be moved stays where it was and is named.
std::vector<std::string> trashCopies(const std::vector<std::string>& copies, bool& failed) {
  std::vector<std::string> moved;
  for (const std::string& path : copies) {
    const Result<std::string> to = moveToTrash(path);
    if (to) {
      moved.push_back(path);
    } else {
      note("cannot move " + path + " to the trash: " + to.error().what + "; it stays");
      failed = true;
    }
  }
  return moved;
}

int mergeFiles(const MergeOptions& o) {
  const Plan plan = planFor(o);
  if (o.conflicts && plan.theirs.empty()) {
    note("no conflict copies of " + plan.ours + " found");
    return EXIT_NOTHING;
  }
  const IndexKind kind = kindFor(plan.kindPath, o.kind, kindFor(plan.ours, "", IndexKind::Web));
  // As git's driver OURS is git's own temporary file, which no other program changes.
  IndexLock outLock, conflictsLock;
  if (!o.git) outLock = lockForChange(plan.out, Missing::IsNew);

  const std::vector<IndexEntry> ours = readCopy(plan.ours);
  std::vector<std::vector<IndexEntry>> theirs;
  for (const std::string& path : plan.theirs) theirs.push_back(readCopy(path));
  const Result<formats::MergeResult> merged =
      plan.base.empty() ? formats::mergeTwoWay(kind, ours, theirs)
                        : formats::mergeThreeWay(kind, readCopy(plan.base), ours, theirs[0]);
  if (!merged) throw Failure{EXIT_ERROR, merged.error().what + "; nothing merged"};
  const formats::MergeResult& result = merged.value();

  const bool trashing = o.conflicts && result.conflicts.empty();
  if (trashing) checkTrash(plan.theirs);
  // The undecided entries are kept before the result replaces anything.
  if (!result.conflictEntries.empty() && !plan.conflictsFile.empty()) {
    if (!o.git) conflictsLock = lockForChange(plan.conflictsFile, Missing::IsNew);
    saveIndex(plan.conflictsFile, withEarlierConflicts(plan.conflictsFile, result.conflictEntries),
              false);
  }
  if (plan.out != plan.ours || result.entries != ours) {
    saveIndex(plan.out, result.entries, o.backup);
  }

  for (const std::string& line : formats::mergeReportLines(result, plan.labels)) note(line);
  bool trashFailed = false;
  const std::vector<std::string> trashed =
      trashing ? trashCopies(plan.theirs, trashFailed) : std::vector<std::string>();
  for (const std::string& path : trashed) note(path + " moved to the trash");
  if (o.conflicts && !result.conflicts.empty()) {
    note("no copy moved to the trash: " + plan.conflictsFile +
         " holds the versions not taken, to decide");
  }
  if (o.json) out(reportJson(result, plan.labels, trashed));
  if (trashFailed) return EXIT_ERROR;
  return result.conflicts.empty() ? EXIT_DONE : EXIT_NOTHING;
}

}  // namespace

Run setupMerge(CLI::App& command) {
  auto o = std::make_shared<MergeOptions>();
  command.description(
      "Join copies of one index into OUT (default OURS). With --base, three-way: each side's "
      "change since BASE is taken. Without, the union: OURS keeps its version of every entry. "
      "Entries are known by add's duplicate rule. What cannot be decided stays as in OURS and "
      "goes to NAME-conflicts beside OUT. Exit 0 clean, 1 with conflicts (OUT still written), "
      "2 for bad usage or a file that cannot be read or written.");
  command.add_option("FILES", o->files, "OURS THEIRS...")->required();
  command.add_option("--base", o->base, "The copy both sides started from");
  command.add_option("-o,--output", o->output, "The file written (default OURS)");
  addKindOption(command, o->kind);
  command.add_flag("--git", o->git,
                   "As git's merge driver: FILES are %O %A %B %P, the result goes into %A");
  command.add_flag("--conflicts", o->conflicts,
                   "Merge the conflict copies file-sync tools left beside FILE into it and "
                   "move them to the trash");
  command.add_flag("--json", o->json, "The report as JSON on stdout");
  command.add_flag("--backup", o->backup, "Move the old OUT to its .bak name first");
  return [o] { return mergeFiles(*o); };
}

}  // namespace cli
