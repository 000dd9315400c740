// Reading an IDX file's lines by the format's rules, through a fixed buffer,
// so that no line is ever held whole whatever the file holds.
#include "core/idx_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>

#include "core/file_error.h"
#include "core/index_store.h"

namespace {

constexpr std::size_t DEFAULT_BLOCK_SIZE = 64 * 1024;
// A record, a CR and one byte more: a line that reaches this without its LF
// can no longer be 240 bytes long.
constexpr std::size_t KEEP = ENTRY_LENGTH + 2;
constexpr std::size_t REJECTED_KEEP = ENTRY_LENGTH + 1;

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

int openForReading(const std::string& path) {
  // Non-blocking, so that a FIFO given as a file name cannot hang the open.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  return fd;
}

std::size_t readSome(int fd, char* buffer, std::size_t size, const std::string& path) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw fileErrorFromErrno(ERROR_CANNOT_READ, "Cannot read", path);
  }
}

std::size_t readAt(int fd, char* buffer, std::size_t size, off_t offset, const std::string& path) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, size, offset);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) throw fileErrorFromErrno(ERROR_CANNOT_READ, "Cannot read", path);
  }
}

// Whether an LF lies at or after offset from. Reads backward from the end,
// so a file that ends in a line end answers from its last block.
bool lineEndFrom(int fd, off_t from, off_t fileSize, char* buffer, std::size_t blockSize,
                 const std::string& path) {
  off_t end = fileSize;
  while (end > from) {
    const off_t start = std::max<off_t>(from, end - static_cast<off_t>(blockSize));
    const auto want = static_cast<std::size_t>(end - start);
    const std::size_t got = readAt(fd, buffer, want, start, path);
    if (std::memchr(buffer, '\n', got) != nullptr) return true;
    end = start;  // bytes past a shrunk file's end hold no line end either
  }
  return false;
}

}  // namespace

IdxLines readIdxLines(const std::string& path, std::int32_t maxLines) {
  return readIdxLinesInBlocks(path, maxLines, DEFAULT_BLOCK_SIZE);
}

IdxLines readIdxLinesInBlocks(const std::string& path, std::int32_t maxLines,
                              std::size_t blockSize) {
  blockSize = std::max<std::size_t>(blockSize, 1);
  const OpenFile file(openForReading(path));
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) {
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  }
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open", path);
  }
  if (!S_ISREG(info.st_mode)) {
    errno = 0;
    throw fileErrorFromErrno(ERROR_CANNOT_OPEN, "Cannot open (not a regular file)", path);
  }

  IdxLines result;
  result.fileSize = static_cast<std::int64_t>(info.st_size);
  if (maxLines <= 0) return result;
  const auto limit = static_cast<std::size_t>(maxLines);
  // Room for the lines the file can hold, but never more than a full index
  // up front, however large the file claims to be.
  const auto fits = static_cast<std::size_t>(info.st_size / ENTRY_LENGTH) + 1;
  result.lines.reserve(std::min({limit, fits, static_cast<std::size_t>(MAX_ENTRIES) + 1}));

  const auto buffer = std::make_unique<char[]>(blockSize);
  std::string pending;  // the start of the line being read, at most KEEP bytes
  pending.reserve(KEEP);
  off_t offset = 0;  // file offset just past the buffer's bytes

  for (;;) {
    const std::size_t got = readSome(file.fd(), buffer.get(), blockSize, path);
    if (got == 0) return result;  // a last line without LF is not read
    offset += static_cast<off_t>(got);
    const char* p = buffer.get();
    const char* const end = p + got;

    while (p < end) {
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      if (lf != nullptr && pending.empty()) {
        // The usual case: a whole record inside the block, taken in one copy.
        const auto length = static_cast<std::size_t>(lf - p) - (lf > p && lf[-1] == '\r');
        if (length == static_cast<std::size_t>(ENTRY_LENGTH)) {
          result.lines.emplace_back(p, length);
          if (result.lines.size() == limit) return result;
          p = lf + 1;
          continue;
        }
      }
      const char* const stop = lf != nullptr ? lf : end;
      const auto length = static_cast<std::size_t>(stop - p);
      const std::size_t take = std::min(length, KEEP - pending.size());
      pending.append(p, take);

      if (lf == nullptr && pending.size() < KEEP) break;  // the line goes on in the next block

      if (lf == nullptr || take < length) {
        // Too long to be a record. It rejects the file only if it ends
        // within it; an unterminated last line is simply not read.
        const bool terminated = lf != nullptr || lineEndFrom(file.fd(), offset, info.st_size,
                                                             buffer.get(), blockSize, path);
        if (terminated) {
          pending.resize(REJECTED_KEEP);
          result.lines.push_back(std::move(pending));
        }
        return result;
      }

      if (!pending.empty() && pending.back() == '\r') pending.pop_back();
      const bool record = pending.size() == static_cast<std::size_t>(ENTRY_LENGTH);
      if (pending.size() > REJECTED_KEEP) pending.resize(REJECTED_KEEP);
      result.lines.push_back(pending);
      pending.clear();
      if (!record || result.lines.size() == limit) return result;
      p = lf + 1;
    }
  }
}
