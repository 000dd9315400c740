// The reader decides; a second pass over the file, in blocks and without
// holding any line, only measures the line it rejected or reads what lies past
// the lines it read (from where the reader stopped).
#include "core/idx_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "core/file_error.h"
#include "core/file_io.h"
#include "core/idx_format.h"
#include "core/index_store.h"

namespace {

constexpr std::size_t BLOCK = 64 * 1024;

// Walks the file's lines once: where line `wanted` (from 0) ends, and what
// follows line `wanted`. A failed open or read ends the walk as the file's
// end would, and failure() then tells it.
class LineWalk {
 public:
  explicit LineWalk(const std::string& path) : path_(path) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) failed_ = fileErrorFromErrno(ErrorKind::CannotOpen, "Cannot open", path);
    fd_.reset(fd);
  }

  const std::optional<Error>& failure() const { return failed_; }

  // Skips lines 0..n-1; false when the file ends first.
  bool skipLines(std::int64_t n) {
    while (n > 0) {
      if (!fill()) return false;
      const auto* lf = static_cast<const char*>(std::memchr(at_, '\n', end_ - at_));
      if (lf == nullptr) {
        at_ = end_;
        continue;
      }
      at_ = lf + 1;
      --n;
    }
    return true;
  }

  // Goes on from offset from of the file.
  void seek(std::int64_t from) {
    if (!failed_ && ::lseek(fd_.get(), static_cast<off_t>(from), SEEK_SET) < 0) {
      failed_ = fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", path_);
    }
    at_ = end_ = nullptr;
  }

  // The next line's length (a CR before its LF not counted) and whether it
  // has an LF; false when no byte is left.
  bool nextLine(std::int64_t& length, bool& terminated) {
    length = 0;
    terminated = false;
    bool any = false;
    char last = 0;
    while (fill()) {
      any = true;
      const auto* lf = static_cast<const char*>(std::memchr(at_, '\n', end_ - at_));
      const char* stop = lf != nullptr ? lf : end_;
      if (stop > at_) last = stop[-1];
      length += stop - at_;
      at_ = stop;
      if (lf != nullptr) {
        ++at_;
        terminated = true;
        if (length > 0 && last == '\r') --length;
        return true;
      }
    }
    return any;
  }

 private:
  bool fill() {
    if (at_ < end_) return true;
    if (failed_) return false;
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer_.get(), BLOCK);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        failed_ = fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", path_);
        return false;
      }
      at_ = buffer_.get();
      end_ = at_ + got;
      return got > 0;
    }
  }

  const std::string& path_;
  FileDescriptor fd_;
  std::unique_ptr<char[]> buffer_{new char[BLOCK]};
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  std::optional<Error> failed_;
};

}  // namespace

Result<IdxFile> readIdxChecked(const std::string& path, std::int32_t maxLines) {
  IdxFile file;
  const Result<IdxRead> got = readIdxInto(path, maxLines, file.entries);
  if (!got) return got.error();
  const IdxRead& read = got.value();
  IdxCheck& check = file.check;
  check.fileSize = read.fileSize;
  LineWalk walk(path);
  std::int64_t length = 0;
  bool terminated = false;
  if (read.firstBad >= 0) {
    file.entries.clear();
    check.problem = IdxProblem::BadLength;
    check.line = read.firstBad + 1;
    if (walk.skipLines(read.firstBad) && walk.nextLine(length, terminated)) check.length = length;
    if (walk.failure()) return *walk.failure();
    return file;
  }
  file.entries.resize(static_cast<std::size_t>(read.count));
  check.entries = read.count;
  walk.seek(read.linesEnd);
  const bool more = walk.nextLine(length, terminated);
  if (walk.failure()) return *walk.failure();
  if (!more) return file;
  check.line = std::int64_t{read.count} + 1;
  check.length = length;
  check.problem =
      terminated || read.count >= maxLines ? IdxProblem::TooManyLines : IdxProblem::Unterminated;
  return file;
}
