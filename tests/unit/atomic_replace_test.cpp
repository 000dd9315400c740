// The atomic replace against what a user's folder can hold: links, a file
// marked read-only, a folder the user cannot write, a kill at any step,
// and the leftovers of earlier writers. Permission cases run in a child
// process as the unprivileged user nobody, since the tests run as root.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/file_io.h"
#include "file_helpers.h"

namespace fs = std::filesystem;

namespace {

using namespace unit;

// The ids are given as numbers, so the child needs no lookup in the user database.
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

const std::string OLD = std::string(2420, 'o') + "\r\n";
const std::string NEW = std::string(5000, 'n');

class AtomicReplace : public InTemporaryFolder {};

// What op raised in a child run as nobody: its error number, or 0.
struct ChildResult {
  // Stays false when the pipe, the fork or the child itself failed. Callers assert it first,
  // because the default number 0 would otherwise read as success.
  bool ran = false;
  int number = 0;
  std::string description;
};

// Forks a child that gives up root, runs op and sends back one report, the error number, a line
// break and the text, which the parent reads and splits. Faults that op plants change only the
// child's copy of the seam, so the parent has none to reset.
ChildResult asNobody(const std::function<Status()>& op) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) return {};
  if (child == 0) {
    ::close(pipeEnds[0]);
    // The user id goes last: dropping the groups and changing the group id both need root, and
    // would fail after setuid.
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOGROUP) != 0 || ::setuid(NOBODY) != 0) {
      ::_exit(3);
    }
    std::string report = "0\n";
    // The report "0" with an empty text stands for success and is replaced only when op gives back
    // an error.
    if (const Status done = op(); !done) {
      report = std::to_string(errorNumber(done.error().kind)) + "\n" + errorText(done.error());
    }
    const ssize_t put = ::write(pipeEnds[1], report.data(), report.size());
    ::_exit(put == static_cast<ssize_t>(report.size()) ? 0 : 2);
  }
  ::close(pipeEnds[1]);
  std::string report;
  char block[512];
  // Reads until the child closes its end, which is seen only because the parent closed its own
  // copy above. Reading comes before waitpid, so a report larger than the pipe's buffer cannot
  // leave both processes waiting for each other.
  for (ssize_t got; (got = ::read(pipeEnds[0], block, sizeof block)) > 0;)
    report.append(block, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildResult result;
  // Exit 3 means that root could not be given up and 2 that the report was cut short; both, like
  // death by a signal, leave ran false.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
  result.ran = true;
  // Only the first line break separates, so the text may hold more of them: "5\na\nb" gives 5 and
  // "a\nb".
  const std::size_t line = report.find('\n');
  result.number = std::stoi(report.substr(0, line));
  result.description = report.substr(line + 1);
  return result;
}

// Root's files get group 0 and the others NOGROUP. The mode is set by chmod, so the umask plays no
// part. A failed ASSERT here leaves only this function; the calling test goes on.
void own(const fs::path& path, uid_t uid, mode_t mode) {
  ASSERT_EQ(::chown(path.c_str(), uid, uid == 0 ? 0 : NOGROUP), 0);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// The id of a process that has ended.
pid_t endedProcess() {
  // waitpid reaps the child, so not even a zombie keeps the id; a zombie would still look alive to
  // a probe with kill(pid, 0).
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// Builds the name a writer gives its temporary file, from its process id and a number: 1234 and 1
// give ".linkdex-1234-1.tmp".
std::string temporaryOf(pid_t pid, int n) {
  return ".linkdex-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

}  // namespace

TEST_F(AtomicReplace, AWriteThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  fs::create_directory(dir_ / "synced");
  put(dir_ / "synced" / "victim.idx", OLD);
  put(dir_ / "synced" / "victim.bak", "older backup");
  // The link's text is relative, so it has to be resolved from the link's own folder and not from
  // the working directory.
  fs::create_symlink("synced/victim.idx", dir_ / "link.idx");
  EXPECT_EQ(writtenPath(path("link.idx")).value(),
            fs::canonical(dir_ / "synced" / "victim.idx").string());

  std::string seenTemporary;
  // At the first fsync the temporary file has been created but not yet renamed, so its name can be
  // seen. Once one is found, later calls leave it alone.
  fileFaults().beforeCall = [&](const char* call) {
    if (std::string(call) != "fsync" || !seenTemporary.empty()) return;
    for (const auto& name : namesIn(dir_ / "synced")) {
      if (name.rfind(".linkdex-", 0) == 0) seenTemporary = name;
    }
  };
  // The backup is asked for beside the link, yet the checks below expect it beside the real file
  // and nothing new in dir_.
  ASSERT_TRUE(replaceFile(path("link.idx"), NEW, path("victim.bak")).ok());

  EXPECT_TRUE(fs::is_symlink(dir_ / "link.idx"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link.idx"), "synced/victim.idx");
  EXPECT_EQ(contents(dir_ / "synced" / "victim.idx"), NEW);
  EXPECT_EQ(contents(dir_ / "synced" / "victim.bak"), OLD);
  EXPECT_FALSE(seenTemporary.empty()) << "the temporary file is made beside the real file";
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"link.idx", "synced"}));
  EXPECT_EQ(namesIn(dir_ / "synced"), (std::set<std::string>{"victim.idx", "victim.bak"}));
}

TEST_F(AtomicReplace, ALinkThatLeadsToNoFileIsRefused) {
  // The three links fail in different ways: a missing folder, a missing file and a link to itself.
  // None may be treated like a plain missing name, which replaceFile would create.
  fs::create_symlink("gone/victim.idx", dir_ / "nowhere.idx");
  fs::create_symlink("victim.idx", dir_ / "dangling.idx");
  fs::create_symlink("loop.idx", dir_ / "loop.idx");
  for (const char* name : {"nowhere.idx", "dangling.idx", "loop.idx"}) {
    SCOPED_TRACE(name);
    const auto e = failureOf([&] { return replaceFile(path(name), NEW); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ErrorKind::CannotOpen);
    EXPECT_NE(e->description.find("symbolic link that leads to no file"), std::string::npos)
        << e->description;
    // is_symlink looks at the link itself, so it holds for a dangling link and would fail if a
    // regular file had taken its place.
    EXPECT_TRUE(fs::is_symlink(dir_ / name));
  }
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"nowhere.idx", "dangling.idx", "loop.idx"}));
}

TEST_F(AtomicReplace, AFileMarkedReadOnlyIsRefusedAsOpeningItForWritingWould) {
  fs::create_directory(dir_ / "mine");
  // mkdtemp makes root_ with mode 0700, so without this nobody could not even reach the files
  // inside.
  own(root_, 0, 0755);
  own(dir_, 0, 0755);
  // Nobody owns this folder and could rename a new file over ro.idx whatever its mode. The refusal
  // must therefore come from a check of the file's own write permission.
  own(dir_ / "mine", NOBODY, 0755);
  put(dir_ / "mine" / "ro.idx", OLD);
  own(dir_ / "mine" / "ro.idx", NOBODY, 0444);
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "with backup" : "without backup");
    const ChildResult result = asNobody([&] {
      return replaceFile((dir_ / "mine" / "ro.idx").string(), NEW,
                         backup ? (dir_ / "mine" / "ro.bak").string() : "");
    });
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.number, errorNumber(ErrorKind::CannotOpen));
    EXPECT_NE(result.description.find("Permission denied"), std::string::npos)
        << result.description;
    EXPECT_EQ(contents(dir_ / "mine" / "ro.idx"), OLD);
    EXPECT_EQ((fs::status(dir_ / "mine" / "ro.idx").permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(namesIn(dir_ / "mine"), (std::set<std::string>{"ro.idx"}));
  }
}

TEST_F(AtomicReplace, InAFolderTheUserCannotWriteTheirOwnFileIsWrittenInPlace) {
  // dir_ belongs to root with mode 0755, so nobody can neither create nor rename anything in it.
  // Their own file with mode 0644 can still be opened for writing, which leaves writing in place
  // as the only way.
  own(root_, 0, 0755);
  own(dir_, 0, 0755);
  put(path("own.idx"), OLD);
  own(path("own.idx"), NOBODY, 0644);
  const struct {
    const char* what;
    std::function<void()> fault;
    bool backup;
    int number;
    std::string after;
  } cases[] = {
      {"written in place", [] {}, false, 0, NEW},
      {"a backup cannot be made there", [] {}, true, errorNumber(ErrorKind::CannotRename), OLD},
      {"a write fails part-way, the old bytes go back",
       [] {
         // Two writes of 1000 bytes have already gone over the start of the old file when the
         // third fails. Getting OLD back means restoring those bytes and ending at 2422.
         fileFaults().writeLimit = 1000;
         fileFaults().failWrite = 3;
       },
       false, errorNumber(ErrorKind::CannotWrite), OLD},
      {"the flush fails, the old bytes go back", [] { fileFaults().failFsync = 1; }, false,
       errorNumber(ErrorKind::CannotWrite), OLD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Writing an existing file keeps its owner and mode, so own() is needed only once, before the
    // loop.
    put(path("own.idx"), OLD);
    const ChildResult result = asNobody([&] {
      // The fault is planted inside the child, after the fork, so it ends with that child and the
      // next case starts without it.
      c.fault();
      return replaceFile(path("own.idx"), NEW, c.backup ? path("own.bak") : "");
    });
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.number, c.number) << result.description;
    if (c.backup) {
      EXPECT_NE(result.description.find("Cannot make the backup " + path("own.bak")),
                std::string::npos)
          << result.description;
    }
    EXPECT_EQ(contents(path("own.idx")), c.after);
    EXPECT_EQ(fs::status(path("own.idx")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"own.idx"}));
  }
}

// A file system without hard links: the backup is a flushed copy.
TEST_F(AtomicReplace, WithoutHardLinksTheBackupIsACopy) {
  put(path("web.idx"), OLD);
  put(path("web.bak"), "older backup");
  fileFaults().noLinks = true;
  ASSERT_TRUE(replaceFile(path("web.idx"), NEW, path("web.bak")).ok());
  EXPECT_EQ(contents(path("web.idx")), NEW);
  EXPECT_EQ(contents(path("web.bak")), OLD);
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx", "web.bak"}));

  put(path("web.bak"), "older backup");
  // The seam still counts the renames of the first replace, so the number is relative: the next
  // rename puts the backup copy in place, and the one after it is the new file's.
  fileFaults().failRename = fileFaults().renames + 2;  // the new file's rename
  // The roles are swapped here: web.idx holds NEW by now and OLD is the content being written, so
  // finding NEW below means that nothing was replaced.
  const auto e = failureOf([&] { return replaceFile(path("web.idx"), OLD, path("web.bak")); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(contents(path("web.idx")), NEW);
  EXPECT_EQ(contents(path("web.bak")), "older backup");
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{"web.idx", "web.bak"}));
}

// The folder's names are flushed after the last rename, with a backup or
// without, so the new name survives a crash.
TEST_F(AtomicReplace, TheFolderIsFlushedAfterTheLastRename) {
  for (const bool withBackup : {false, true}) {
    SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
    put(path("web.idx"), OLD);
    std::vector<std::string> calls;
    fileFaults().beforeCall = [&](const char* call) { calls.emplace_back(call); };
    ASSERT_TRUE(replaceFile(path("web.idx"), NEW, withBackup ? path("web.bak") : "").ok());
    // The callback refers to calls, which ends with this round, so it is taken out before the next
    // round can use it.
    fileFaults().beforeCall = nullptr;
    EXPECT_EQ(contents(path("web.idx")), NEW);
    ASSERT_FALSE(calls.empty());
    // The folder's flush being the very last call, together with a rename somewhere in the list,
    // proves that no rename came after it.
    EXPECT_EQ(calls.back(), "fsync folder");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "rename"), calls.end());
  }
}

// A writer killed before each of its flushes, links, renames and removals:
// the target always holds the whole old or new file, the backup the older
// backup or the old file, and the next write clears what was left.
TEST_F(AtomicReplace, AKillAtAnyStepLeavesWholeFilesAndTheNextWriteClearsTheRest) {
  for (const bool olderBackup : {true, false}) {
    bool finished = false;
    // Each round kills the writer before its next call, until a round in which it finishes without
    // reaching the step. If a replace made 9 such calls, steps 1 to 9 would be killed and step 10
    // would end the loop. A replace with 19 calls or more never gets there, and the check of
    // finished fails.
    for (int step = 1; step < 20 && !finished; ++step) {
      SCOPED_TRACE("step " + std::to_string(step) + (olderBackup ? ", older backup" : ""));
      put(path("web.idx"), OLD);
      if (olderBackup) put(path("web.bak"), "older backup");
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(ready[0]);
        int calls = 0;
        fileFaults().beforeCall = [&](const char*) {
          // The count is the child's own and starts at 0 in each fork, so step always means the
          // call's place within one replace.
          if (++calls != step) return;
          const char c = 's';
          if (::write(ready[1], &c, 1) != 1) ::_exit(2);
          for (;;) ::pause();
        };
        ::_exit(replaceFile(path("web.idx"), NEW, path("web.bak")).ok() ? 0 : 1);
      }
      ::close(ready[1]);
      char c = 0;
      // A byte means that the child waits at the step; end of file means that it exited before
      // reaching it, having run the whole replace.
      const bool stopped = ::read(ready[0], &c, 1) == 1;
      ::close(ready[0]);
      if (stopped) ::kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      if (!stopped) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        finished = true;
      }
      // The state is read before the next write below, which would clear the leftovers that are to
      // be checked.
      const auto target = contents(path("web.idx"));
      EXPECT_TRUE(target == OLD || target == NEW);
      const auto backup = contents(path("web.bak"));
      if (olderBackup) {
        EXPECT_TRUE(backup == "older backup" || backup == OLD);
      } else {
        EXPECT_TRUE(!backup || backup == OLD);
      }
      // The old file must be under the backup's name before the new one takes the target's, or a
      // kill between the two would lose it.
      if (target == NEW) {
        EXPECT_EQ(backup, OLD);
      }
      for (const auto& name : namesIn(dir_)) {
        EXPECT_TRUE(name == "web.idx" || name == "web.bak" ||
                    name.rfind(".linkdex-" + std::to_string(child) + "-", 0) == 0)
            << name;
      }
      // The clearing is tried through another target, so it has to work for the whole folder. The
      // child has been reaped by now, so its id no longer names a running process.
      ASSERT_TRUE(replaceFile(path("other.idx"), NEW).ok());
      std::set<std::string> expected{"web.idx", "other.idx"};
      if (backup) expected.insert("web.bak");
      EXPECT_EQ(namesIn(dir_), expected);
      fs::remove(path("other.idx"));
      // Removing a missing file is no error. Without this the rounds with no older backup would
      // start with the one made in the round before.
      fs::remove(path("web.bak"));
    }
    EXPECT_TRUE(finished);
  }
}

TEST_F(AtomicReplace, TheNextWriteRemovesOnlyTheLeftoversOfEndedWritersOfOurs) {
  const pid_t ended = endedProcess();
  // The parent process outlives this call and is not the writer itself, so its id stands for
  // another writer that still runs.
  const std::string running = std::to_string(::getppid());
  put(path("target.idx"), OLD);
  put(dir_ / temporaryOf(ended, 1), "left by a killed write");
  put(dir_ / temporaryOf(ended, 22), "another");
  // Each name misses one condition for removal: the writer has ended, the name fits the pattern
  // exactly, and it is a regular file of the same user.
  const std::set<std::string> kept = {
      "target.idx",
      ".linkdex-" + running + "-1.tmp",                     // its writer still runs
      ".linkdex-" + std::to_string(ended) + "-1.tmp.keep",  // not our name
      ".linkdex-" + std::to_string(ended) + ".tmp",         // not our name
      ".linkdex-x" + std::to_string(ended) + "-1.tmp",      // not our name
      "linkdex-" + std::to_string(ended) + "-1.tmp",        // not hidden
      temporaryOf(ended, 3),                                // a link, not a file
      temporaryOf(ended, 4),                                // a folder
      temporaryOf(ended, 5),                                // another user's
  };
  for (const auto& name : kept) {
    if (name == temporaryOf(ended, 3)) {
      fs::create_symlink("target.idx", dir_ / name);
    } else if (name == temporaryOf(ended, 4)) {
      fs::create_directory(dir_ / name);
    } else if (name != "target.idx") {
      put(dir_ / name, "not ours to remove");
    }
  }
  // As root the test could delete this file, so it is kept only if the owner is compared.
  own(dir_ / temporaryOf(ended, 5), NOBODY, 0644);
  ASSERT_TRUE(replaceFile(path("target.idx"), NEW).ok());
  // Equality checks both sides: the two leftovers, numbers 1 and 22, are gone, and nothing from
  // kept went with them.
  EXPECT_EQ(namesIn(dir_), kept);
  EXPECT_EQ(contents(path("target.idx")), NEW);
}
