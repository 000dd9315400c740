// The files the command-line tests make and read back: raw bytes, IDX files
// of entries, and each test's own folder, nested one level below its
// temporary folder so that a refusal that fails cannot reach outside it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/ansi.h"
#include "core/idx_check.h"
#include "core/index_store.h"
#include "core/listing.h"

namespace clifiles {

namespace fs = std::filesystem;

// The exit codes, as grep has them.
constexpr int CODE_DONE = 0;     // done, or found
constexpr int CODE_NOTHING = 1;  // nothing found, or a finding
constexpr int CODE_ERROR = 2;    // an error: bad usage, a refusal, a file not read or written

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// An entry from UTF-8 fields.
inline IndexEntry entry(const std::string& name, const std::string& address,
                        const std::string& what = "") {
  return makeEntry(*utf8ToAnsi(name), *utf8ToAnsi(address), *utf8ToAnsi(what));
}

inline IndexEntry marked(IndexEntry e) {
  e.front() = static_cast<char>(DELETED_MARK);
  return e;
}

inline std::string idx(const std::vector<IndexEntry>& entries) {
  return crLfLines(entries, static_cast<std::int32_t>(entries.size()));
}

// The names of the files in folder, without the hidden lock files our
// programs leave beside an index.
inline std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (!(name.starts_with(".") && name.ends_with(".lock"))) out.insert(name);
  }
  return out;
}

// The entries of an IDX file as the program's reader reads them; a file the
// reader passes over in part fails the test.
inline std::vector<IndexEntry> readBack(const fs::path& p) {
  Result<IdxFile> read = readIdxChecked(p.string(), MAX_ENTRIES + 1);
  if (!read) {
    ADD_FAILURE() << p << ": " << read.error().what;
    return {};
  }
  EXPECT_EQ(read.value().check.problem, IdxProblem::None) << p;
  return std::move(read.value().entries);
}

// A test with its own folder dir (root/indexes) and linkdex-cli to run in it.
class CliFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/linkdex-cli-test-XXXXXX";
    root = mkdtemp(name);
    dir = root / "indexes";
    fs::create_directory(dir);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  CliRun cli(std::vector<std::string> args, const std::vector<std::string>& env = {},
             const std::string& input = "") {
    args.insert(args.begin(), LINKDEX_CLI);
    return runProgram(args, env, input);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void put(const std::string& name, const std::vector<IndexEntry>& entries) {
    writeFile(dir / name, idx(entries));
  }
  std::string bytes(const std::string& name) const { return readFile(dir / name); }

  fs::path root, dir;
};

}  // namespace clifiles
