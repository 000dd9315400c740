// Arbitrary bytes as an IDX file: the checked read agrees with the reader on
// the entries and the verdict, and the line it names is the one at fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/idx_check.h"
#include "core/idx_format.h"
#include "core/index_store.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "idx check fault: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  char name[] = "/tmp/idx-check-fuzz-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    // A small slot count lets short inputs reach the too-many-lines case.
    const std::int32_t maxLines = size > 0 ? 1 + data[0] % 4 : 1;
    const Result<IdxFile> checked = readIdxChecked(name, maxLines);
    const Result<IdxLines> read = readIdxLines(name, maxLines);
    check(checked.ok() && read.ok(), "the scratch file cannot be read");
    const IdxFile& file = checked.value();
    const IdxLines& lines = read.value();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool rejected = file.check.problem == IdxProblem::BadLength;
    check(rejected == (lines.lines.size() > 0 &&
                       lines.lines.back().size() != static_cast<std::size_t>(ENTRY_LENGTH)),
          "verdict");
    if (!rejected) {
      check(file.entries == lines.lines, "entries");
      check(file.check.entries == lines.lineCount, "count");
    } else {
      check(file.check.line == static_cast<std::int64_t>(lines.lines.size()), "bad line");
      check(file.check.length != ENTRY_LENGTH, "bad length");
    }
    // Unread bytes exist exactly when the lines read do not reach the end.
    std::size_t at = 0;
    for (std::int32_t i = 0; i < file.check.entries; ++i) at = bytes.find('\n', at) + 1;
    if (!rejected) check((file.check.problem != IdxProblem::None) == (at < size), "tail");
  }
  unlink(name);
  return 0;
}
