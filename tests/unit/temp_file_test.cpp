// The listing's temporary file is written only as a plain file of its own:
// a planted link, FIFO, folder or second name is refused and left alone.
#include "core/temp_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "file_helpers.h"

namespace fs = std::filesystem;

namespace {

using namespace unit;

// The path is only a name: SetUp creates nothing there, so each test decides what stands at it
// before the code under test runs.
class TempFile : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    tmp_ = (dir_ / "Linkdex.tmp").string();
  }
  std::string tmp_;
};

}  // namespace

TEST_F(TempFile, CreatesOrEmptiesAPlainFile) {
  ASSERT_TRUE(writeTempFile(tmp_, "   1 first\r\n").ok());
  EXPECT_EQ(contents(tmp_), "   1 first\r\n");
  ASSERT_TRUE(writeTempFile(tmp_, "x").ok());  // a longer old content leaves nothing behind
  EXPECT_EQ(contents(tmp_), "x");
  ASSERT_TRUE(writeTempFile(tmp_, "").ok());
  EXPECT_EQ(contents(tmp_), "");
  ASSERT_TRUE(removeTempFile(tmp_).ok());
  EXPECT_FALSE(fs::exists(tmp_));
  ASSERT_TRUE(removeTempFile(tmp_).ok());  // already gone
}

TEST_F(TempFile, RefusesWhatIsNotAPlainFileOfItsOwn) {
  const fs::path victim = dir_ / "victim.idx";
  put(victim, "precious");
  const fs::path missing = dir_ / "missing.idx";
  const struct {
    const char* what;
    // Runs only when the loop calls it, so each obstacle is made after the previous one has been
    // cleared from the same path.
    std::function<void()> plant;
    const char* says;
  } cases[] = {
      {"a symbolic link to a file", [&] { fs::create_symlink(victim, tmp_); }, "symbolic link"},
      {"a symbolic link to nothing", [&] { fs::create_symlink(missing, tmp_); }, "symbolic link"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(tmp_.c_str(), 0600), 0); }, "not a plain file"},
      {"a folder", [&] { fs::create_directory(tmp_); }, "Is a directory"},
      {"a second name of another file", [&] { fs::create_hard_link(victim, tmp_); },
       "another name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    const auto e = failureOf([&] { return writeTempFile(tmp_, "listing"); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, ErrorKind::CannotOpen);
    EXPECT_NE(e->description.find(c.says), std::string::npos) << e->description;
    EXPECT_NE(e->description.find(tmp_), std::string::npos) << e->description;
    EXPECT_EQ(contents(victim), "precious");
    // Had the write followed the dangling link, it would have created this file.
    EXPECT_FALSE(fs::exists(missing));
    // Removes a link itself, not what it names, so the victim is still there for the next case.
    fs::remove_all(tmp_);
  }
}

TEST_F(TempFile, RefusesAFifoThatHasAReader) {
  ASSERT_EQ(::mkfifo(tmp_.c_str(), 0600), 0);
  // With a reader present, even a non-blocking open for writing succeeds on a FIFO, so the refusal
  // cannot lean on that open failing.
  const int reader = ::open(tmp_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const auto e = failureOf([&] { return writeTempFile(tmp_, "listing"); });
  char buffer[16];
  // Read and closed before the assertions, because a failed ASSERT leaves the test at once and
  // would keep the descriptor open.
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, ErrorKind::CannotOpen);
  EXPECT_LE(got, 0);  // nothing went through it
}

TEST_F(TempFile, AFolderCannotBeDeletedAsTheFile) {
  // The folder is empty, so a removal that also took folders, as std::filesystem::remove does,
  // would succeed and be caught here.
  fs::create_directory(tmp_);
  const auto e = failureOf([&] { return removeTempFile(tmp_); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->kind, ErrorKind::CannotDelete);
  EXPECT_TRUE(fs::is_directory(tmp_));
}
