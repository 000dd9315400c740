// linkdex-cli merge as a user and a script run it: the files it writes and
// leaves alone, its report and exit codes, its refusals, and the conflict
// copies of file-sync tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "cli_files.h"
#include "core/index_store.h"
#include "core/listing.h"

namespace {

using namespace clifiles;

using Entries = std::vector<IndexEntry>;

// The three Alpha values share a name and an address and differ in the third argument, which the
// merge report shows as "what". Two of them in different copies therefore make a conflict, while
// Beta, Gamma and Delta are separate entries.
const IndexEntry ALPHA = makeEntry("Alpha", "a.org", "one");
const IndexEntry ALPHA_OURS = makeEntry("Alpha", "a.org", "ours");
const IndexEntry ALPHA_THEIRS = makeEntry("Alpha", "a.org", "theirs");
const IndexEntry BETA = makeEntry("Beta", "b.org", "");
const IndexEntry GAMMA = makeEntry("Gamma", "c.org", "");
const IndexEntry DELTA = makeEntry("Delta", "d.org", "");

// linkdex-cli merge, run in the test's own folder.
class Merge : public CliFolder {
 protected:
  // Hides the fixture's own cli, so a test passes what follows "merge". The call below must stay
  // qualified with CliFolder, or the method would call itself without end.
  CliRun cli(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), "merge");
    return CliFolder::cli(std::move(args), env);
  }
  std::set<std::string> names() const { return namesIn(dir); }
};

// Against the base, ours changed Alpha and added Delta, while theirs changed Alpha another way,
// marked Beta deleted and lacks Gamma. Alpha is the one entry that cannot be decided, which gives
// exit 1 although the merged file is written.
TEST_F(Merge, ThreeWayWritesTheResultAndKeepsTheUndecidedBesideIt) {
  put("base.idx", {ALPHA, BETA, GAMMA});
  put("web.idx", {ALPHA_OURS, BETA, GAMMA, DELTA});
  put("theirs.idx", {ALPHA_THEIRS, marked(BETA)});
  const std::string theirs = bytes("theirs.idx");
  const CliRun run =
      cli({path("web.idx"), path("theirs.idx"), "--base", path("base.idx"), "--json"});
  EXPECT_EQ(run.code, 1) << run.err;
  // Ours wins the conflict in the result and the other version goes to the conflicts file. Gamma,
  // simply missing from theirs, stays as a record marked deleted, just as Beta does.
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA_OURS, marked(BETA), marked(GAMMA), DELTA}));
  EXPECT_EQ(bytes("web-conflicts.idx"), idx({ALPHA_THEIRS}));
  EXPECT_EQ(bytes("theirs.idx"), theirs);
  EXPECT_NE(run.err.find("conflict: Alpha <a.org>: changed differently in " + path("web.idx") +
                         " and " + path("theirs.idx")),
            std::string::npos)
      << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["entries"], 4);
  // Index 0 is ours, with Delta added; index 1 is theirs, whose two deletions are the marked Beta
  // and the missing Gamma.
  EXPECT_EQ(report["copies"][0]["added"], 1);
  EXPECT_EQ(report["copies"][1]["deleted"], 2);
  ASSERT_EQ(report["conflicts"].size(), 1u);
  EXPECT_EQ(report["conflicts"][0]["reason"], "changed-both");
  EXPECT_EQ(report["conflicts"][0]["ours"]["what"], "ours");
  EXPECT_EQ(report["conflicts"][0]["theirs"]["what"], "theirs");
  EXPECT_EQ(report["conflicts_file"], path("web-conflicts.idx"));

  // The same merge again: the conflicts file keeps one copy of each entry.
  put("web.idx", {ALPHA_OURS});
  // Gamma is in theirs but not in this base, so it counts as added and comes through. In the first
  // merge the base held it, and its absence from theirs counted as a deletion.
  put("theirs.idx", {ALPHA_THEIRS, GAMMA});
  put("base.idx", {ALPHA});
  EXPECT_EQ(cli({path("web.idx"), path("theirs.idx"), "--base", path("base.idx")}).code, 1);
  EXPECT_EQ(bytes("web-conflicts.idx"), idx({ALPHA_THEIRS}));
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA_OURS, GAMMA}));
}

// With no base there is nothing to prove a deletion, so the marked Beta in the laptop copy is
// reported and the live one kept, still with exit 0. Entries come out in the order first met:
// Alpha and Beta from web, Gamma from laptop, Delta from stick.
TEST_F(Merge, TwoWayIntoAnotherFileLeavesEveryCopyAlone) {
  put("web.idx", {ALPHA, BETA});
  put("laptop.idx", {GAMMA, ALPHA, marked(BETA)});
  put("stick.idx", {DELTA, GAMMA});
  const std::set<std::string> before = names();
  const CliRun run = cli({path("web.idx"), path("laptop.idx"), path("stick.idx"), "-o",
                          path("joined.idx"), "--backup"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(bytes("joined.idx"), idx({ALPHA, BETA, GAMMA, DELTA}));
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA, BETA}));
  EXPECT_NE(run.err.find(path("laptop.idx") + " marks Beta <b.org> deleted; not taken"),
            std::string::npos)
      << run.err;
  std::set<std::string> after = before;
  after.insert("joined.idx");
  EXPECT_EQ(names(), after);  // no conflicts file, and no backup of a file that was not there
}

// The same two entries are merged under different file names. The kind decides what counts as the
// same entry, and so whether two names at one address are two entries or a conflict.
TEST_F(Merge, TheKindComesFromTheNameOrKind) {
  const IndexEntry ann = makeEntry("Ann", "ann@x.org", "");
  const IndexEntry annToo = makeEntry("Ann Smith", "ann@x.org", "");
  put("email.idx", {ann});
  put("other.idx", {annToo});
  // E-mail: another name at the same address is another entry.
  EXPECT_EQ(cli({path("email.idx"), path("other.idx")}).code, 0);
  EXPECT_EQ(bytes("email.idx"), idx({ann, annToo}));
  // Web: the same address is the same site, so the names differ in conflict.
  put("list.idx", {ann});
  // Ours is kept on a conflict, so list.idx still holds just Ann afterwards. The last run below
  // has the same input and ends with 0 because --kind overrides what the file name implies.
  EXPECT_EQ(cli({path("list.idx"), path("other.idx")}).code, 1);
  EXPECT_EQ(bytes("list.idx"), idx({ann}));
  put("list.idx", {ann});
  EXPECT_EQ(cli({path("list.idx"), path("other.idx"), "--kind", "email"}).code, 0);
}

// Each case must end with exit 2, its own message on stderr and nothing on stdout. The cases share
// one folder, so a file written by any of them would still show in the comparison after the loop.
TEST_F(Merge, AFileTheReaderRefusesOrBadUsageChangesNothing) {
  put("web.idx", {ALPHA});
  put("theirs.idx", {BETA});
  writeFile(dir / "short.idx", std::string(239, 'x') + "\r\n");
  writeFile(dir / "unended.idx", idx({BETA}) + std::string(240, 'y'));
  fs::create_directory(dir / "folder.idx");
  const std::string web = bytes("web.idx");
  // Taken after all the input files are in place, so that a stray out.idx or conflicts file is the
  // difference it would reveal.
  const std::set<std::string> before = names();
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  // The first six cases are files that cannot be read, as ours, theirs or base; the others are
  // wrong combinations of arguments. In the last one -o names an existing file that is not among
  // the inputs, which is refused rather than overwritten.
  const Case cases[] = {
      {{path("web.idx"), path("short.idx")},
       "is either corrupted or not an IDX-file! (line 1: 239"},
      {{path("short.idx"), path("web.idx"), "-o", path("out.idx")}, "not an IDX-file"},
      {{path("web.idx"), path("unended.idx")}, "line 2: no LF at the end"},
      {{path("web.idx"), path("theirs.idx"), "--base", path("short.idx")}, "not an IDX-file"},
      {{path("web.idx"), path("missing.idx")}, "Cannot open"},
      {{path("web.idx"), path("folder.idx")}, "Cannot open"},
      {{path("web.idx")}, "at least one THEIRS"},
      {{path("web.idx"), path("theirs.idx"), path("theirs.idx"), "--base", path("web.idx")},
       "one OURS and one THEIRS"},
      {{"--git", path("web.idx"), path("theirs.idx")}, "BASE OURS THEIRS"},
      {{"--git", path("web.idx"), path("web.idx"), path("theirs.idx"), "-o", path("out.idx")},
       "do not apply"},
      {{"--conflicts", path("web.idx"), path("theirs.idx")}, "one FILE"},
      {{"--conflicts", "--git", path("web.idx")}, "not both"},
      {{path("web.idx"), path("theirs.idx"), "--kind", "news"}, "--kind"},
      {{path("web.idx"), path("web.idx"), "-o", path("theirs.idx")},
       "already exists and is none of the copies merged"},
  };
  for (const Case& c : cases) {
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.code, 2) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << c.said;
  }
  EXPECT_EQ(bytes("web.idx"), web);
  EXPECT_EQ(names(), before);
}

// All entries have one name, and the address carries the prefix and a number. Lists with different
// prefixes share no entry, so their sizes simply add up in a merge.
Entries sites(int count, const std::string& prefix) {
  Entries out;
  for (int i = 0; i < count; ++i) out.push_back(makeEntry("Site", prefix + std::to_string(i), ""));
  return out;
}

// 2500 and 2502 distinct entries make 5002, one more than an index may hold. The limit applies to
// the merged result, as each input is within it.
TEST_F(Merge, AResultPastTheRecordsAnIndexHoldsWritesNothing) {
  put("web.idx", sites(2500, "ours"));
  put("theirs.idx", sites(2502, "theirs"));
  const std::string web = bytes("web.idx");
  const std::set<std::string> before = names();
  const CliRun run = cli({path("web.idx"), path("theirs.idx")});
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("5002 entries, more than the 5001"), std::string::npos) << run.err;
  EXPECT_EQ(bytes("web.idx"), web);
  EXPECT_EQ(names(), before);
  // A conflicts file that would pass the limit is refused the same way.
  put("theirs.idx", {ALPHA_THEIRS});
  put("small.idx", {ALPHA});
  // This conflicts file is already full at 5001, so the other Alpha would be entry 5002. The
  // merged index itself would fit, yet the whole run is refused and both files stay as they were.
  writeFile(dir / "small-conflicts.idx", idx(sites(5001, "old")));
  const std::string conflicts = bytes("small-conflicts.idx");
  EXPECT_EQ(cli({path("small.idx"), path("theirs.idx")}).code, 2);
  EXPECT_EQ(bytes("small.idx"), idx({ALPHA}));
  EXPECT_EQ(bytes("small-conflicts.idx"), conflicts);
}

// The arguments are base, ours, theirs and the path of the file in the work tree. The result
// replaces the ours file, where git looks for it, and the path serves to place the conflicts file;
// sub/web.idx itself does not exist here.
TEST_F(Merge, AsGitsDriverTheResultGoesIntoOursAndTheConflictsBesideThePath) {
  put("O", {ALPHA, BETA});
  put("A", {ALPHA_OURS, BETA});
  put("B", {ALPHA_THEIRS, BETA, GAMMA});
  fs::create_directory(dir / "sub");
  // Run directly and not through cli(), because the names are relative and need the test's folder
  // as working directory.
  const CliRun run = runProgram({LINKDEX_CLI, "merge", "--git", "O", "A", "B", "sub/web.idx"}, {},
                                "", 60, dir.string());
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(bytes("A"), idx({ALPHA_OURS, BETA, GAMMA}));
  EXPECT_TRUE(run.err.find("the version in theirs went to sub/web-conflicts.idx") !=
              std::string::npos)
      << run.err;
  EXPECT_EQ(bytes("sub/web-conflicts.idx"), idx({ALPHA_THEIRS}));
  // Without the path there is nowhere beside it: git's own stages keep theirs.
  fs::remove(dir / "sub" / "web-conflicts.idx");
  // The first run added Gamma to this file. Without the reset, the check below would pass even if
  // the second run merged nothing.
  put("A", {ALPHA_OURS, BETA});
  EXPECT_EQ(
      runProgram({LINKDEX_CLI, "merge", "--git", "O", "A", "B"}, {}, "", 60, dir.string()).code, 1);
  EXPECT_EQ(bytes("A"), idx({ALPHA_OURS, BETA, GAMMA}));
  EXPECT_EQ(fs::is_empty(dir / "sub"), true);
}

}  // namespace

namespace {

class SyncConflicts : public Merge {
 protected:
  // The trash and everything of the desktop's live under the test's folder.
  std::vector<std::string> desktop() const {
    // Both variables are set so that the trash lands in data/Trash under root and not in the home
    // of whoever runs the tests. It lies outside dir, so names() does not list it.
    return {"XDG_DATA_HOME=" + (root / "data").string(), "HOME=" + (root / "home").string()};
  }
  CliRun conflicts(const std::string& file, bool json = false) {
    std::vector<std::string> args{"--conflicts", path(file)};
    if (json) args.push_back("--json");
    return cli(args, desktop());
  }
};

// Syncthing puts its mark before the extension, Dropbox puts a bracketed note after the name. In
// name order the Dropbox copy comes first, since a space sorts before a dot; the expected order of
// merged entries depends on this.
const char* const SYNCTHING_COPY = "web.sync-conflict-20261225-101500-ABCDEFG.idx";
const char* const DROPBOX_COPY = "web (conflicted copy 2026-12-25).idx";

// One conflicting copy is enough to keep them all: the Syncthing copy merges without conflict, yet
// it stays too, and no trash folder is even created.
TEST_F(SyncConflicts, WithConflictsEveryCopyStays) {
  put("web.idx", {ALPHA, BETA});
  put(SYNCTHING_COPY, {ALPHA, BETA, GAMMA});
  put(DROPBOX_COPY, {ALPHA_THEIRS, DELTA});
  const CliRun run = conflicts("web.idx");
  EXPECT_EQ(run.code, 1) << run.err;
  // The copies in name order: the "conflicted copy" one first.
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA, BETA, DELTA, GAMMA}));
  EXPECT_EQ(bytes("web-conflicts.idx"), idx({ALPHA_THEIRS}));
  EXPECT_EQ(names(),
            (std::set<std::string>{"web.idx", "web-conflicts.idx", SYNCTHING_COPY, DROPBOX_COPY}));
  EXPECT_NE(run.err.find("no copy moved to the trash: " + path("web-conflicts.idx")),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(root / "data" / "Trash"));
}

TEST_F(SyncConflicts, NoCopyIsAFindingAndAnUnreadableCopyChangesNothing) {
  put("web.idx", {ALPHA});
  // A similar name that carries no sync tool's mark; it must not be taken for a conflict copy, so
  // the run finds none.
  put("web (old).idx", {BETA});
  const CliRun none = conflicts("web.idx");
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no conflict copies of " + path("web.idx") + " found"), std::string::npos)
      << none.err;
  // A line of 241 characters makes this copy unreadable. The Dropbox copy is good and comes first
  // in name order, but its Gamma must not reach web.idx either.
  writeFile(dir / SYNCTHING_COPY, std::string(241, 'x') + "\n");
  put(DROPBOX_COPY, {GAMMA});
  const std::set<std::string> before = names();
  const CliRun bad = conflicts("web.idx");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("not an IDX-file"), std::string::npos) << bad.err;
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA}));
  EXPECT_EQ(names(), before);
}

}  // namespace

namespace {

// An untaken deletion is not a conflict: Beta stays live, the mark is reported, and the copy that
// carried it is still moved, with exit 0.
TEST_F(SyncConflicts, MergedCopiesGoToTheTrash) {
  put("web.idx", {ALPHA, BETA});
  put(SYNCTHING_COPY, {ALPHA, BETA, GAMMA});
  put(DROPBOX_COPY, {DELTA, ALPHA, marked(BETA)});
  const std::string syncthing = bytes(SYNCTHING_COPY);
  const CliRun run = conflicts("web.idx", true);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA, BETA, DELTA, GAMMA}));
  EXPECT_EQ(names(), (std::set<std::string>{"web.idx"}));
  const fs::path trash = root / "data" / "Trash";
  // The trash keeps the file itself under files and a .trashinfo record under info. Comparing the
  // bytes shows that the copy was moved unchanged and can be restored.
  EXPECT_EQ(readFile(trash / "files" / SYNCTHING_COPY), syncthing);
  EXPECT_TRUE(fs::exists(trash / "files" / DROPBOX_COPY));
  EXPECT_TRUE(fs::exists(trash / "info" / (std::string(SYNCTHING_COPY) + ".trashinfo")));
  EXPECT_NE(run.err.find(path(SYNCTHING_COPY) + " moved to the trash"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(path(DROPBOX_COPY) + " marks Beta <b.org> deleted; not taken"),
            std::string::npos)
      << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["trashed"],
            (std::vector<std::string>{path(DROPBOX_COPY), path(SYNCTHING_COPY)}));
  ASSERT_EQ(report["untaken_deletions"].size(), 1u);
  EXPECT_EQ(report["untaken_deletions"][0]["entry"]["name"], "Beta");
}

}  // namespace

namespace {

// A plain file stands where the data folder should be, so no Trash can be made below it. The merge
// is written before the move fails, so exit 2 here goes with a changed web.idx, unlike the
// refusals above.
TEST_F(SyncConflicts, ACopyTheTrashCannotTakeStaysAndIsNamed) {
  put("web.idx", {ALPHA});
  put(SYNCTHING_COPY, {ALPHA, BETA});
  writeFile(root / "data", "not a folder");
  const CliRun run = conflicts("web.idx");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("cannot move " + path(SYNCTHING_COPY) + " to the trash"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(bytes(SYNCTHING_COPY), idx({ALPHA, BETA}));
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA, BETA}));
  // Once the trash can take it, the same run moves it and changes nothing else.
  fs::remove(root / "data");
  // Beta is already in web.idx by now, so merging the copy again adds nothing and just the move is
  // left to do.
  EXPECT_EQ(conflicts("web.idx").code, 0);
  EXPECT_EQ(names(), (std::set<std::string>{"web.idx"}));
  EXPECT_EQ(bytes("web.idx"), idx({ALPHA, BETA}));
}

}  // namespace

namespace {

// A base of zero bytes reads as an index without entries, so both sides count as additions. The
// kind has to come from the path email.idx, as the name A says nothing; as a web index the shared
// address would be a conflict and exit 1.
TEST_F(Merge, AsGitsDriverTheKindComesFromThePathAndAnEmptyBaseAddsBothSides) {
  const IndexEntry ann = makeEntry("Ann", "ann@x.org", "");
  const IndexEntry annSmith = makeEntry("Ann Smith", "ann@x.org", "");
  writeFile(dir / "O", "");
  put("A", {ann});
  put("B", {annSmith});
  const CliRun run = runProgram({LINKDEX_CLI, "merge", "--git", "O", "A", "B", "email.idx"}, {}, "",
                                60, dir.string());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(bytes("A"), idx({ann, annSmith}));
}

}  // namespace
