// Feeds arbitrary bytes to the IDX reader through a real file and checks it
// against a plain in-memory model of the reading rules.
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
  const IdxLines got = blockSize == 0 ? readIdxLines(path, maxLines)
                                      : readIdxLinesInBlocks(path, maxLines, blockSize);
  check(got.fileSize == static_cast<std::int64_t>(bytes.size()), "wrong file size");
  check(got.lines.size() <= static_cast<std::size_t>(std::max(maxLines, 0)),
        "more lines than slots");
  for (std::size_t i = 0; i < got.lines.size(); ++i) {
    const std::size_t length = got.lines[i].size();
    check(length <= static_cast<std::size_t>(ENTRY_LENGTH) + 1, "line kept too long");
    check(i + 1 == got.lines.size() || length == static_cast<std::size_t>(ENTRY_LENGTH),
          "a short line before the last");
  }
  check(got.lines == modelLines(bytes, static_cast<std::size_t>(std::max(maxLines, 0))),
        "lines differ from the rules");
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
