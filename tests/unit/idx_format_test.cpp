// The IDX reading rules on files made in a temporary folder.
#include "core/idx_format.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_error.h"
#include "core/idx_check.h"
#include "core/index_store.h"
#include "core/text_line_count.h"

namespace fs = std::filesystem;

namespace {

// A well-formed record is exactly 240 bytes, so these serve as good lines, told apart by their
// letter.
std::string record(char c) { return std::string(240, c); }
std::string text(char c, std::size_t n) { return std::string(n, c); }

// Gives each test a temporary folder of its own, made in SetUp and removed in TearDown, so the
// tests can use the same file names.
class IdxReader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "idx_reader_XXXXXX").string();
    // mkdtemp fills in the X characters in place, so the pattern holds the real path only after
    // this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The overloads that take an error code do not throw, so cleaning up cannot end the test run.
    // Only one test makes locked.idx, and for the others the error is simply dropped.
    std::error_code ignored;
    fs::permissions(dir_ / "locked.idx", fs::perms::owner_all, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    // Binary mode and a write with an explicit length keep CR, LF and zero bytes exactly as given.
    // The stream closes when the method returns, so the caller finds the whole file on disk.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

  fs::path dir_;
};

// The reader's error for path; a CannotRead with "no failure" when it reads.
Error failureOf(const std::string& path) {
  const Result<IdxLines> got = readIdxLines(path, 10);
  // A successful read also comes back as CannotRead, so a test that expects that kind must check
  // the text "no failure" as well.
  return got ? Error{ErrorKind::CannotRead, 0, "no failure"} : got.error();
}

}  // namespace

TEST_F(IdxReader, ReadingRules) {
  const std::string a = record('a'), b = record('b'), c = record('c');
  // The explicit length 4 is needed because the literal starts with a zero byte and would
  // otherwise count as empty. With 236 more bytes it makes a full record of 240, and its CR stays
  // because no LF follows it.
  const std::string nulRecord = std::string("\0\xFB\r\xFF", 4) + text('n', 236);
  // The cases pin these rules: a line ends at LF, and one CR right before the LF is dropped; a
  // last line without LF is left out; an over-long line is cut to 241 bytes, enough to show that
  // it is not 240. So 242 bytes and LF give 241 bytes, and 240 bytes with CR CR LF also give 241,
  // since only the second CR goes. With zero or negative slots no line is returned.
  const struct {
    const char* what;
    std::string bytes;
    std::int32_t maxLines;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty file", "", 10, {}},
      {"one record, LF", a + "\n", 10, {a}},
      {"one record, CR LF", a + "\r\n", 10, {a}},
      {"mixed line ends", a + "\n" + b + "\r\n" + c + "\n", 10, {a, b, c}},
      {"last record without line end", a + "\r\n" + b + "\r\n" + c, 10, {a, b}},
      {"only an unterminated record", a, 10, {}},
      {"empty line at the end", a + "\r\n\r\n", 10, {a, ""}},
      {"lone LF", "\n", 10, {""}},
      {"239 mid-file", a + "\n" + text('x', 239) + "\n" + b + "\n", 10, {a, text('x', 239)}},
      {"241 mid-file", a + "\n" + text('x', 241) + "\r\n" + b + "\n", 10, {a, text('x', 241)}},
      {"CR CR LF after 240", a + "\r\r\n", 10, {a + "\r"}},
      {"CR CR LF after 239 makes 240", text('x', 239) + "\r\r\n", 10, {text('x', 239) + "\r"}},
      {"241 and CR LF", text('x', 241) + "\r\n", 10, {text('x', 241)}},
      {"242 and LF", text('x', 242) + "\n", 10, {text('x', 241)}},
      {"odd bytes are kept", nulRecord + "\r\n", 10, {nulRecord}},
      {"one slot of three records", a + "\n" + b + "\n" + c + "\n", 1, {a}},
      {"two slots of three records", a + "\n" + b + "\n" + c + "\n", 2, {a, b}},
      {"bad line after the last slot", a + "\n" + b + "\n" + "junk\n", 2, {a, b}},
      {"no slots", a + "\n", 0, {}},
      {"negative slots", a + "\n", -1, {}},
      {"over-long unterminated last line", a + "\n" + b + "\n" + text('x', 5000), 10, {a, b}},
      {"over-long terminated line",
       a + "\n" + text('x', 5000) + "\n" + b + "\n",
       10,
       {a, text('x', 241)}},
      {"over-long line, line end far before the end",
       text('x', 100'000) + "\n" + text('y', 150'000),
       10,
       {text('x', 241)}},
      {"over-long line without any line end", text('x', 300'000), 10, {}},
      {"over-long line beyond the slots", a + "\n" + text('x', 5000) + "\n", 1, {a}},
  };
  // Block edges before, inside and after a line's CR and LF must not matter.
  const std::size_t blockSizes[] = {0, 1, 2, 3, 7, 239, 240, 241, 242, 243, 483, 484, 4096};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The running number gives each case its own file name.
    const std::string path = write("case" + std::to_string(n++) + ".idx", c.bytes);
    // Size 0 stands for the reader's own block size. For a first record with CR LF, 240 puts the
    // edge before the CR, 241 between CR and LF, and 242 right after the LF; 484 is the end of the
    // second such record.
    for (const std::size_t blockSize : blockSizes) {
      // Tiny blocks are skipped for the big files: 300,000 bytes in blocks of one byte would mean
      // 300,000 blocks for a single case.
      if (blockSize != 0 && blockSize < 64 && c.bytes.size() > 10'000) continue;
      SCOPED_TRACE("block size " + std::to_string(blockSize));
      const IdxLines got = (blockSize == 0 ? readIdxLines(path, c.maxLines)
                                           : readIdxLinesInBlocks(path, c.maxLines, blockSize))
                               .value();
      // The size is that of the whole file, even if the slots ran out early or the tail was left
      // out.
      EXPECT_EQ(got.fileSize, static_cast<std::int64_t>(c.bytes.size()));
      // Fatal, because the loop below indexes both lists by the same number.
      ASSERT_EQ(got.lines.size(), c.expected.size());
      for (std::size_t i = 0; i < got.lines.size(); ++i) {
        EXPECT_EQ(got.lines[i], c.expected[i]) << "line " << i;
      }
    }
  }
}

TEST_F(IdxReader, FullIndexAcrossBufferBoundaries) {
  // 5002 records with CR LF: many lines straddle the reader's buffer blocks.
  std::string bytes;
  for (int i = 0; i < 5002; ++i) {
    std::string r = record(static_cast<char>('A' + i % 26));
    // The numbers run from 1000 to 6001, four digits throughout, so the record stays at 240 bytes.
    // They make every record different, where the letters alone repeat after 26.
    r.replace(0, 4, std::to_string(1000 + i % 9000));
    bytes += r + "\r\n";
  }
  // There are 5002 records for 5001 slots, so the last record must be left out.
  const IdxLines got = readIdxLines(write("full.idx", bytes), MAX_ENTRIES + 1).value();
  ASSERT_EQ(got.lines.size(), 5001u);
  for (std::size_t i = 0; i < got.lines.size(); ++i) {
    // With CR LF a record takes 242 bytes, so record i starts at i * 242: record 2 at byte 484.
    ASSERT_EQ(got.lines[i], bytes.substr(i * 242, 240)) << "line " << i;
  }
}

TEST_F(IdxReader, HugeSingleLineIsRejectedWithoutReadingIt) {
  // A sparse 2 GB file: zero bytes and one LF at the very end.
  const std::string path = (dir_ / "huge.idx").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Starting from off_t keeps the product out of int, whose largest value on common platforms,
  // 2,147,483,647, is one less than this size.
  const off_t size = off_t{2} * 1024 * 1024 * 1024;
  // ftruncate sets the length without writing any data, so the file takes almost no room on disk
  // where sparse files are supported.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ASSERT_EQ(::pwrite(fd, "\n", 1, size - 1), 1);
  ::close(fd);

  // The peak is a high-water mark that does not fall again, so the difference is what this read
  // added to it. The limit checked below, 256 * 1024 kilobytes, is an eighth of the file's size.
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  const IdxLines got = readIdxLines(path, MAX_ENTRIES + 1).value();
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);

  EXPECT_EQ(got.fileSize, static_cast<std::int64_t>(size));
  ASSERT_EQ(got.lines.size(), 1u);
  // Zero bytes are ordinary data to the reader, and the line is cut to 241 bytes like any other
  // over-long one.
  EXPECT_EQ(got.lines[0], std::string(241, '\0'));
  // The peak resident size (kilobytes) must not have grown by anything near
  // the line's size.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024);
}

TEST_F(IdxReader, FilesThatCannotBeOpened) {
  const std::string missing = (dir_ / "missing.idx").string();
  const std::string folder = (dir_ / "folder.idx").string();
  fs::create_directory(folder);
  const std::string fifo = (dir_ / "fifo.idx").string();
  // Opening a FIFO for reading normally waits for a writer. There is none here, so a reader that
  // opened it that way would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The folder needs a check of its own in the reader, because the system lets a folder be opened
  // for reading. The empty path has to fail like a missing file.
  std::vector<std::string> paths = {missing, folder, fifo, ""};
  if (::geteuid() != 0) {  // root reads whatever the permissions say
    const std::string locked = write("locked.idx", record('a') + "\n");
    fs::permissions(locked, fs::perms::none);
    paths.push_back(locked);
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Error e = failureOf(path);
    EXPECT_EQ(e.kind, ErrorKind::CannotOpen);
    EXPECT_FALSE(errorText(e).empty());
    EXPECT_EQ(errorText(e).find('\n'), std::string::npos);
    // For the empty path this holds trivially, since an empty text is found in any string.
    EXPECT_NE(errorText(e).find(path), std::string::npos);
  }
}

TEST_F(IdxReader, ReadErrorIsReported) {
  // Reading this process's memory at address 0 fails with an I/O error.
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc";
  const Error e = failureOf("/proc/self/mem");
  EXPECT_EQ(e.kind, ErrorKind::CannotRead);
  // The kind alone proves nothing here, because failureOf gives the same kind when the read
  // succeeds.
  EXPECT_NE(e.what, "no failure");
}

TEST(FileErrorText, OneLineWithTheSystemReason) {
  // The error is built from errno, so nothing that could change errno may come between these two
  // lines.
  errno = ENOENT;
  const Error e = fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open", "/a\nb\r.idx");
  EXPECT_EQ(e.kind, ErrorKind::CannotOpen);
  EXPECT_EQ(e.systemError, ENOENT);
  // The LF and the CR in the path each become a question mark, which keeps the message on one
  // line.
  EXPECT_EQ(errorText(e), "Cannot open /a?b?.idx: No such file or directory");
  // A system error of 0 means there is no reason to add, so the colon is left out as well.
  EXPECT_EQ(errorText(fileError(ErrorKind::CannotOpen, "Refused:", "/a.idx", 0)),
            "Refused: /a.idx");
}

TEST_F(IdxReader, CountsTheLinesPastABadOne) {
  const std::string r = record('r');
  // Only the length makes a line bad: 3 bytes here, and 5000 in the long one. The good lines have
  // 240 bytes without their CR LF.
  const std::string bad = "bad\n", good = r + "\r\n", huge = text('x', 5000) + "\n";
  const auto many = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += good;
    return s;
  };
  const struct {
    const char* what;
    std::string bytes;
    std::int32_t maxLines;
    std::int32_t count, firstBad;
  } cases[] = {
      {"all good", many(4), 10, 4, -1},
      {"all good, more than the slots", many(12), 10, 10, -1},
      {"bad 4th of 6", many(3) + bad + many(2), 10, 6, 3},
      {"bad 5th of 10", many(4) + bad + many(5), 5001, 10, 4},
      {"long 5th of 10", many(4) + huge + many(5), 5001, 10, 4},
      {"bad line, then more than the slots", many(2) + bad + many(20), 10, 10, 2},
      {"bad last line", many(3) + bad, 10, 4, 3},
      {"unterminated tail after a bad line", many(3) + bad + r, 10, 4, 3},
      {"unterminated long tail", many(3) + text('x', 5000), 10, 3, -1},
      // Past 100 x (bad - 1) lines no percent before the bad line can change.
      {"bad 3rd, counted up to 101", many(2) + bad + many(300), 5001, 101, 2},
      {"bad 2nd, counted up to 2", good + bad + many(300), 5001, 2, 1},
      {"bad 1st, counted up to 1", bad + many(300), 5001, 1, 0},
      {"long 1st, counted up to 1", huge + many(300), 5001, 1, 0},
      {"bad 4th, counted up to 201", many(3) + bad + many(400), 5001, 201, 3},
      {"empty", "", 10, 0, -1},
  };
  const std::size_t blockSizes[] = {0, 1, 3, 241, 242, 243, 4096};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("count" + std::to_string(n++) + ".idx", c.bytes);
    for (const std::size_t blockSize : blockSizes) {
      SCOPED_TRACE("block size " + std::to_string(blockSize));
      // Starts empty in every round, so the reader has to make the room itself and nothing is
      // carried over from another block size.
      std::vector<std::string> slots;
      const IdxRead got = (blockSize == 0 ? readIdxInto(path, c.maxLines, slots)
                                          : readIdxIntoInBlocks(path, c.maxLines, slots, blockSize))
                              .value();
      EXPECT_EQ(got.count, c.count);
      EXPECT_EQ(got.firstBad, c.firstBad);
      // Lines after the bad one are counted but not stored. With the 4th of 6 bad, the count is 6
      // but only 4 slots are filled.
      const std::int32_t held = c.firstBad >= 0 ? c.firstBad + 1 : c.count;
      ASSERT_GE(slots.size(), static_cast<std::size_t>(held));
      for (std::int32_t i = 0; i < held; ++i) {
        // The bad line is stored as well, cut to 241 bytes if it is the long one and with its 3
        // bytes otherwise.
        EXPECT_EQ(slots[i].size(),
                  i == c.firstBad ? (c.bytes.find(huge) != std::string::npos ? 241u : 3u) : 240u)
            << "line " << i;
      }
      // Slots past the stored lines must be empty, so nothing of the lines that were merely
      // counted is left in them.
      for (std::size_t i = held; i < slots.size(); ++i) EXPECT_EQ(slots[i], "") << "slot " << i;
    }
  }
}

TEST_F(IdxReader, SlotsKeepTheirRoomFromReadToRead) {
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += record(static_cast<char>('a' + i % 26)) + "\n";
  const std::string path = write("full.idx", bytes);
  std::vector<std::string> slots(50);
  ASSERT_TRUE(readIdxInto(path, 50, slots).ok());
  // The addresses after the first read are kept for comparison with those after the second. At 240
  // bytes the texts are too long for the small buffer inside common string types, so these point
  // to allocated memory.
  std::vector<const char*> buffers;
  for (const std::string& s : slots) buffers.push_back(s.data());

  const IdxRead again = readIdxInto(path, 50, slots).value();
  EXPECT_EQ(again.count, 50);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // The same address means that the second read filled the existing buffer and did not allocate
    // a new one.
    EXPECT_EQ(slots[i].data(), buffers[i]) << "slot " << i;
    // These records end in LF alone, so record i starts at i * 241.
    EXPECT_EQ(slots[i], bytes.substr(i * 241, 240));
  }
}

TEST_F(IdxReader, TextLinesAreCountedInPiecesOf261) {
  const auto lines = [](int n, std::size_t length, const char* end = "\n") {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(length, 'x') + end;
    return s;
  };
  // A line over 261 bytes counts once for each piece of up to 261, so 522 bytes are two lines and
  // 523 are three. A line is long from 241 bytes on, and firstLong is the zero-based number of its
  // first piece. In the second case the 300 bytes make two pieces: 2 + 2 + 7 = 11 lines, the first
  // long one at 2. A last line without LF is not counted, even if it is long.
  const struct {
    const char* what;
    std::string bytes;
    std::int32_t maxLines;
    std::int32_t count, firstLong;
  } cases[] = {
      {"empty file", "", 10, 0, -1},
      {"10 lines, the 3rd of 300", lines(2, 20) + lines(1, 300) + lines(7, 20), 5001, 11, 2},
      {"more lines than the slots", lines(8, 10), 5, 5, -1},
      {"empty lines count", "\n\r\n\n", 10, 3, -1},
      {"240 is not long", lines(1, 240), 10, 1, -1},
      {"240 and CR LF is not long", lines(1, 240, "\r\n"), 10, 1, -1},
      {"241 is long", lines(1, 241), 10, 1, 0},
      {"261 is one line", lines(1, 261), 10, 1, 0},
      {"261 and CR LF is one line", lines(1, 261, "\r\n"), 10, 1, 0},
      {"262 is two", lines(1, 262), 10, 2, 0},
      {"522 is two", lines(1, 522), 10, 2, 0},
      {"523 is three", lines(1, 523), 10, 3, 0},
      {"a long line cut by the slots", lines(1, 5000), 2, 2, 0},
      {"the first long line counts", lines(1, 10) + lines(1, 300) + lines(1, 400), 10, 5, 1},
      {"long line past the slots", lines(3, 10) + lines(1, 300), 3, 3, -1},
      {"unterminated last line", lines(2, 10) + std::string(300, 'x'), 10, 2, -1},
      {"a CR alone is part of the line", std::string(240, 'x') + "\r\r\n", 10, 1, 0},
      {"no slots", lines(3, 10), 0, 0, -1},
  };
  const std::size_t blockSizes[] = {0, 1, 2, 7, 261, 262, 4096};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("text" + std::to_string(n++) + ".txt", c.bytes);
    // Blocks of 261 bytes end exactly where a full piece does, and blocks of 262 right after the
    // LF that follows one.
    for (const std::size_t blockSize : blockSizes) {
      SCOPED_TRACE("block size " + std::to_string(blockSize));
      const TextLineCount got =
          (blockSize == 0 ? countTextLines(path, c.maxLines)
                          : countTextLinesInBlocks(path, c.maxLines, blockSize))
              .value();
      EXPECT_EQ(got.count, c.count);
      EXPECT_EQ(got.firstLong, c.firstLong);
      // The size covers the whole file even when counting stopped at maxLines.
      EXPECT_EQ(got.fileSize, static_cast<std::int64_t>(c.bytes.size()));
    }
  }
  const Result<TextLineCount> missing = countTextLines((dir_ / "missing.txt").string(), 10);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::CannotOpen);
}

// What the checked read says of the bytes after the records it took: a last
// line without an LF, or lines past what the index holds, even when the
// first line too many has no LF either.
TEST_F(IdxReader, TheCheckNamesTheLineAndWhyItWasNotRead) {
  const std::string line = record('a') + "\r\n";
  // Line numbers start at 1 here, and 0 means there is no problem. In the last case both problems
  // apply, and having too many lines is the one reported.
  const struct {
    const char* name;
    std::string bytes;
    IdxProblem problem;
    std::int64_t lineNumber;
  } cases[] = {
      {"full.idx", line + line, IdxProblem::None, 0},
      {"unended.idx", line + record('b'), IdxProblem::Unterminated, 2},
      {"one more.idx", line + line + line, IdxProblem::TooManyLines, 3},
      {"one more unended.idx", line + line + record('b'), IdxProblem::TooManyLines, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The index holds two lines, so a third one is the first too many.
    Result<IdxFile> read = readIdxChecked(write(c.name, c.bytes), 2);
    ASSERT_TRUE(read.ok());
    const IdxFile& file = read.value();
    EXPECT_EQ(file.check.problem, c.problem);
    EXPECT_EQ(file.check.line, c.lineNumber);
    // Only the unended second line leaves a single entry. In the other cases both slots are filled
    // before the check looks further.
    EXPECT_EQ(file.check.entries, c.lineNumber == 2 ? 1 : 2);
  }
}
