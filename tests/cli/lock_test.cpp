// Several of our programs changing one index at once: every change that says
// done is in the file, and one that cannot get the index in time is refused
// with a message, the file untouched.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>

#include "cli_files.h"

using namespace clifiles;

namespace {

class IndexLockCli : public CliFolder {
 protected:
  // Runs each command line at once, each in a thread of its own.
  std::vector<CliRun> together(const std::vector<std::vector<std::string>>& commands) {
    std::vector<CliRun> runs(commands.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      threads.emplace_back([&, i] {
        std::vector<std::string> args = commands[i];
        args.insert(args.begin(), LINKDEX_CLI);
        // A wait far longer than any run, so that none is refused on a busy machine.
        runs[i] = runProgram(args, {"LINKDEX_LOCK_WAIT_MS=600000"}, "", 300);
      });
    }
    for (std::thread& t : threads) t.join();
    return runs;
  }
};

std::vector<std::string> addOf(const std::string& file, int i) {
  return {"add",       file,
          "--name",    "Site " + std::to_string(i),
          "--address", "http://site" + std::to_string(i) + ".example/"};
}

TEST_F(IndexLockCli, FortyAddsAtOnceAreAllInTheFile) {
  constexpr int ADDS = 40;
  std::vector<std::vector<std::string>> commands;
  for (int i = 0; i < ADDS; ++i) commands.push_back(addOf(path("web.idx"), i));
  const std::vector<CliRun> runs = together(commands);
  const std::vector<IndexEntry> entries = readBack(dir / "web.idx");
  std::set<std::string> numbers;
  int done = 0;
  for (int i = 0; i < ADDS; ++i) {
    ASSERT_EQ(runs[i].code, 0) << runs[i].err;
    ++done;
    numbers.insert(runs[i].err);
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        entry("Site " + std::to_string(i),
                              "http://site" + std::to_string(i) + ".example/")),
              entries.end())
        << i;
  }
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(done));
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(done));  // each told its own item number
}

TEST_F(IndexLockCli, ASortBesideAddsLosesNoneOfThem) {
  std::vector<IndexEntry> start;
  for (const char* name : {"Zeta", "Alpha", "Mid"}) {
    start.push_back(entry(name, std::string("http://") + name + ".example/"));
  }
  put("web.idx", start);
  std::vector<std::vector<std::string>> commands;
  for (int i = 0; i < 10; ++i) {
    commands.push_back(addOf(path("web.idx"), i));
    if (i == 4) commands.push_back({"sort", path("web.idx"), "--by", "name"});
  }
  const std::vector<CliRun> runs = together(commands);
  for (const CliRun& run : runs) ASSERT_EQ(run.code, 0) << run.err;
  const std::vector<IndexEntry> entries = readBack(dir / "web.idx");
  EXPECT_EQ(entries.size(), start.size() + 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(std::find(entries.begin(), entries.end(),
                        entry("Site " + std::to_string(i),
                              "http://site" + std::to_string(i) + ".example/")),
              entries.end())
        << i;
  }
  for (const IndexEntry& e : start) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), e), entries.end());
  }
}

// Another program holding the lock past the wait: each command that would
// rewrite the index is refused, exit 2, and changes nothing; once it lets go
// they go through.
TEST_F(IndexLockCli, AHeldLockRefusesEveryChangeAndItsEndLetsThemIn) {
  put("web.idx", {entry("Beta", "http://b.example/"), entry("Alpha", "http://a.example/")});
  put("theirs.idx", {entry("Gamma", "http://c.example/")});
  writeFile(dir / "in.csv", "name,address\nDelta,http://d.example/\n");
  const std::string before = bytes("web.idx");
  const int held = ::open((dir / ".web.idx.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::vector<std::vector<std::string>> changes = {
      {"add", path("web.idx"), "--name", "New", "--address", "http://new.example/"},
      {"sort", path("web.idx"), "--by", "name"},
      {"import", "--format", "csv", path("in.csv"), "-o", path("web.idx")},
      {"merge", path("web.idx"), path("theirs.idx")},
  };
  for (const std::vector<std::string>& args : changes) {
    const CliRun run = cli(args, {"LINKDEX_LOCK_WAIT_MS=0"});
    EXPECT_EQ(run.code, 2) << args[0] << run.err;
    EXPECT_NE(run.err.find("Another program is changing this index"), std::string::npos)
        << args[0] << run.err;
    EXPECT_NE(run.err.find("is as it was"), std::string::npos) << args[0] << run.err;
    EXPECT_EQ(bytes("web.idx"), before) << args[0];
  }
  // Reading needs no lock.
  EXPECT_EQ(cli({"list", path("web.idx")}).code, 0);
  ::close(held);
  for (const std::vector<std::string>& args : changes) {
    const CliRun run = cli(args, {"LINKDEX_LOCK_WAIT_MS=0"});
    EXPECT_EQ(run.code, 0) << args[0] << run.err;
  }
  EXPECT_EQ(readBack(dir / "web.idx").size(), 5u);
}

}  // namespace
