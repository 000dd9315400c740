// A file's identity tells every change another program can make to it, and
// a reader of one descriptor never mixes two versions of a file that another
// program keeps replacing whole.
#include "core/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file.h"
#include "core/file_reading.h"
#include "core/idx_check.h"
#include "core/idx_format.h"
#include "core/index_store.h"
#include "file_helpers.h"

namespace {

using unit::InTemporaryFolder;

class FileIdentityTest : public InTemporaryFolder {};

// n records whose bytes all say which version they belong to.
std::string version(char mark, int n) {
  // Each record is ENTRY_LENGTH marks and a line break of two bytes, so n records make n *
  // (ENTRY_LENGTH + 2) bytes, and a single byte from another version shows up as a wrong letter.
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += std::string(ENTRY_LENGTH, mark) + "\r\n";
  return bytes;
}

// Gives nothing both for a missing file and for an error, but an error also fails the running
// test.
std::optional<FileIdentity> identityNow(const std::string& path) {
  Result<std::optional<FileIdentity>> got = identityOfPath(path);
  EXPECT_TRUE(got.ok());
  return got.ok() ? got.value() : std::nullopt;
}

TEST_F(FileIdentityTest, EveryChangeAnotherProgramMakesIsSeenAndNoneIsSeenWithout) {
  // The lambdas capture nothing, so they convert to plain function pointers. Replacing the file by
  // equal bytes counts as a change, so the identity cannot rest on the content alone.
  const struct {
    const char* change;
    void (*make)(const std::string& path);
    bool seen;
  } cases[] = {
      {"nothing", [](const std::string&) {}, false},
      {"read again through a second name",
       [](const std::string& path) { ASSERT_TRUE(identityOfPath(path).ok()); }, false},
      {"replaced whole by the same bytes",
       [](const std::string& path) { ASSERT_TRUE(replaceFile(path, version('a', 3)).ok()); }, true},
      {"a record added", [](const std::string& path) { unit::put(path, version('a', 4)); }, true},
      {"rewritten in place, same length, its time put back",
       [](const std::string& path) {
         struct stat before {};
         ASSERT_EQ(::stat(path.c_str(), &before), 0);
         {
           // The inner block closes the file before its times are put back. Otherwise the buffered
           // byte could be written afterwards and set a new modification time.
           std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
           file.seekp(100);
           file << 'Z';
         }
         // utimensat takes the access time first and the modification time second. With length and
         // modification time as before, the identity must tell the change by something else.
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const std::string file = path("web.idx");
    unit::put(file, version('a', 3));
    const std::optional<FileIdentity> before = identityNow(file);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->size, 3 * (ENTRY_LENGTH + 2));
    c.make(file);
    const std::optional<FileIdentity> after = identityNow(file);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after != *before, c.seen);
  }
}

// A missing file is a successful result that holds nothing, while a folder under the name is a
// failure.
TEST_F(FileIdentityTest, AMissingFileIsNoneAndAFolderIsAnError) {
  EXPECT_FALSE(identityNow(path("gone.idx")).has_value());
  unit::fs::create_directory(path("folder.idx"));
  const auto failure = unit::failureOf([&] { return identityOfPath(path("folder.idx")); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->kind, ErrorKind::CannotOpen);
}

TEST_F(FileIdentityTest, TheHashTakenWhileReadingIsTheWholeFilesWhereverTheReadStops) {
  const struct {
    const char* file;
    std::string bytes;
    std::int32_t maxLines;
  } cases[] = {
      {"read to its end", version('a', 1000), MAX_ENTRIES + 1},
      {"more lines than are read", version('a', 1000), 2},
      {"a bad line at its start", "bad\r\n" + version('a', 1000), MAX_ENTRIES + 1},
      {"empty", "", MAX_ENTRIES + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = path("web.idx");
    unit::put(file, c.bytes);
    ReadableFile source;
    ASSERT_TRUE(openForReading(file, source).ok());
    std::vector<std::string> slots;
    ContentHash hash;
    ASSERT_TRUE(readIdxFrom(source, file, c.maxLines, slots, &hash).ok());
    // The hash gathered during the read goes in with the same descriptor, and the result is
    // compared with an identity taken afresh by path.
    const Result<FileIdentity> taken = identityOfOpen(source.fd.get(), file, &hash);
    const std::optional<FileIdentity> whole = identityNow(file);
    ASSERT_TRUE(taken.ok() && whole.has_value());
    EXPECT_EQ(taken.value(), *whole);
  }
}

// The other program: replaces the file whole with one version, then the
// other, until told to stop or a bound of replacements is reached.
class Replacer {
 public:
  Replacer(const std::string& path, std::string first, std::string second)
      : thread_([this, path, first = std::move(first), second = std::move(second)] {
          // The file starts as first, so even rounds write second and the very first replacement
          // already changes it. The bound ends the thread even if it is never told to stop.
          for (int i = 0; i < 200000 && !stop_; ++i) {
            if (!replaceFile(path, i % 2 == 0 ? second : first).ok()) failed_ = true;
            ++replaced_;
          }
        }) {}
  ~Replacer() { finish(); }
  // May be called twice: the test calls it before reading the counts, and the destructor again.
  // The destructor's call is needed when an ASSERT returns early, because destroying a thread that
  // is still joinable ends the program.
  void finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool failed() const { return failed_; }
  int replaced() const { return replaced_; }

 private:
  // Both threads use these members, so they are atomic. They stand before thread_ because members
  // are initialised in the order of declaration, and the thread uses them as soon as it starts.
  std::atomic<bool> stop_{false}, failed_{false};
  std::atomic<int> replaced_{0};
  std::thread thread_;
};

TEST_F(FileIdentityTest, AReaderBesideAWriterThatReplacesTheFileSeesOneWholeVersion) {
  const std::string file = path("web.idx");
  const std::string shorter = version('a', 3), longer = version('b', 7);
  // The file must exist before the writer starts, or the first read could find none.
  unit::put(file, shorter);
  Replacer other(file, shorter, longer);
  // Each read is one version throughout: its records, its verdict and its
  // identity's size all agree.
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Result<IdxFile> checked = readIdxChecked(file, MAX_ENTRIES + 1);
    ASSERT_TRUE(checked.ok());
    const IdxCheck& check = checked.value().check;
    ASSERT_EQ(check.problem, IdxProblem::None);
    ASSERT_TRUE(check.entries == 3 || check.entries == 7) << check.entries;
    // The count decides which letter is expected: 3 records must be all "a" and 7 all "b", so
    // records of one version under the other's count fail.
    const char mark = check.entries == 3 ? 'a' : 'b';
    for (const std::string& entry : checked.value().entries) {
      ASSERT_EQ(entry, std::string(ENTRY_LENGTH, mark));
    }
    ASSERT_EQ(check.fileSize, check.entries * (ENTRY_LENGTH + 2));

    // The window program's read: the hash taken as the records are read is
    // the hash of the whole file the descriptor holds.
    ReadableFile source;
    // A replacement gives the name to a new file, while this descriptor stays with the one it
    // opened. The checks below therefore compare values of a single file, however often the name
    // moves on.
    ASSERT_TRUE(openForReading(file, source).ok());
    std::vector<std::string> slots;
    ContentHash hash;
    const Result<IdxRead> read = readIdxFrom(source, file, MAX_ENTRIES + 1, slots, &hash);
    ASSERT_TRUE(read.ok());
    const Result<FileIdentity> identity = identityOfOpen(source.fd.get(), file, &hash);
    ASSERT_TRUE(identity.ok());
    // Without a hash passed in, the identity is worked out from the descriptor alone and must
    // equal the one built from the read.
    const Result<FileIdentity> again = identityOfOpen(source.fd.get(), file);
    ASSERT_TRUE(again.ok());
    ASSERT_EQ(identity.value(), again.value());
    ASSERT_EQ(identity.value().size, read.value().fileSize);
    ASSERT_EQ(read.value().fileSize, read.value().count * (ENTRY_LENGTH + 2));
  }
  // Joins the writer first, so that failed and replaced are final when they are checked.
  other.finish();
  EXPECT_FALSE(other.failed());
  // At least one replacement must have happened, or the reads had no writer beside them and proved
  // nothing.
  EXPECT_GT(other.replaced(), 0);
}

}  // namespace
