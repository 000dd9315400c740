// Feeds arbitrary bytes to the IDX reader and Load ASCII's line count through
// a real file and checks them against plain in-memory models of the rules.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/idx_format.h"
#include "core/index_store.h"
#include "core/text_line_count.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "idx reader fault: %s\n", what);
    std::abort();
  }
}

// The rules, on the whole file in memory.
std::vector<std::string> modelLines(std::string_view bytes, std::size_t maxLines) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (lines.size() < maxLines) {
    const std::size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) break;
    std::string_view line = bytes.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line.substr(0, ENTRY_LENGTH + 1));
    if (line.size() != static_cast<std::size_t>(ENTRY_LENGTH)) break;
    pos = lf + 1;
  }
  return lines;
}

// The lines the rules read: every LF-terminated line up to maxLines, except
// that past a bad line at index bad counting may stop at
// max(bad + 1, 100 * (bad - 1) + 1), where no percent before it can change.
std::int64_t modelCount(std::string_view bytes, std::size_t maxLines,
                        const std::vector<std::string>& lines) {
  std::int64_t limit = static_cast<std::int64_t>(maxLines);
  if (!lines.empty() && lines.back().size() != static_cast<std::size_t>(ENTRY_LENGTH)) {
    const auto bad = static_cast<std::int64_t>(lines.size()) - 1;
    limit = std::min(limit, std::max(bad + 1, 100 * (bad - 1) + 1));
  }
  const auto ends = static_cast<std::int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  return std::min(ends, limit);
}

// Load ASCII's count: a line of n characters counts as ceil(n / 261) lines,
// at least one; the first line longer than a record is noted.
TextLineCount modelTextCount(std::string_view bytes, std::int32_t maxLines) {
  TextLineCount result;
  result.fileSize = static_cast<std::int64_t>(bytes.size());
  std::int64_t count = 0;
  std::size_t pos = 0;
  while (maxLines > 0 && count < maxLines) {
    const std::size_t lf = bytes.find('\n', pos);
    if (lf == std::string_view::npos) break;
    std::string_view line = bytes.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > static_cast<std::size_t>(ENTRY_LENGTH) && result.firstLong < 0) {
      result.firstLong = static_cast<std::int32_t>(count);
    }
    count += line.empty() ? 1 : (line.size() + TEXT_LINE_LENGTH - 1) / TEXT_LINE_LENGTH;
    pos = lf + 1;
  }
  result.count = static_cast<std::int32_t>(std::min<std::int64_t>(count, std::max(maxLines, 0)));
  return result;
}

struct ScratchFile {
  std::string path;
  int fd = -1;
  ScratchFile() {
    path = (std::filesystem::temp_directory_path() / "idx_fuzz_XXXXXX").string();
    fd = ::mkstemp(path.data());
    check(fd >= 0, "cannot create the scratch file");
  }
  ~ScratchFile() {
    ::close(fd);
    ::unlink(path.c_str());
  }
  void fill(const std::uint8_t* data, std::size_t size) {
    check(::ftruncate(fd, 0) == 0, "cannot empty the scratch file");
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      check(put > 0, "cannot write the scratch file");
      done += static_cast<std::size_t>(put);
    }
  }
};

// One read of the scratch file, checked against the model; blockSize 0
// reads with the reader's own block size.
void checkRead(const std::string& path, std::string_view bytes, std::int32_t maxLines,
               std::size_t blockSize) {
  const Result<IdxLines> read = blockSize == 0 ? readIdxLines(path, maxLines)
                                               : readIdxLinesInBlocks(path, maxLines, blockSize);
  check(read.ok(), "the scratch file cannot be read");
  const IdxLines& got = read.value();
  check(got.fileSize == static_cast<std::int64_t>(bytes.size()), "wrong file size");
  check(got.lines.size() <= static_cast<std::size_t>(std::max(maxLines, 0)),
        "more lines than slots");
  for (std::size_t i = 0; i < got.lines.size(); ++i) {
    const std::size_t length = got.lines[i].size();
    check(length <= static_cast<std::size_t>(ENTRY_LENGTH) + 1, "line kept too long");
    check(i + 1 == got.lines.size() || length == static_cast<std::size_t>(ENTRY_LENGTH),
          "a short line before the last");
  }
  const auto slots = static_cast<std::size_t>(std::max(maxLines, 0));
  const std::vector<std::string> expected = modelLines(bytes, slots);
  check(got.lines == expected, "lines differ from the rules");
  check(got.lineCount == modelCount(bytes, slots, expected), "line count differs from the rules");

  const Result<TextLineCount> counted = blockSize == 0
                                            ? countTextLines(path, maxLines)
                                            : countTextLinesInBlocks(path, maxLines, blockSize);
  check(counted.ok(), "the scratch file cannot be counted");
  const TextLineCount& text = counted.value();
  const TextLineCount model = modelTextCount(bytes, maxLines);
  check(text.count == model.count && text.firstLong == model.firstLong &&
            text.fileSize == model.fileSize,
        "text line count differs from the rules");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile scratch;
  scratch.fill(data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Small blocks put block edges on different bytes from input to input.
  const std::size_t smallBlock = size % 251 + 1;
  for (const std::int32_t maxLines : {-1, 0, 1, 3, MAX_ENTRIES + 1}) {
    checkRead(scratch.path, bytes, maxLines, 0);
    checkRead(scratch.path, bytes, maxLines, smallBlock);
  }
  return 0;
}
