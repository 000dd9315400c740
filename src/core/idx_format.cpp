// Reading an IDX file's lines by the format's rules through one kept buffer,
// straight into slots that keep their capacity from read to read, so that a
// full index costs little more than its bytes and no line is ever held whole.
#include "core/idx_format.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>

#include "core/file_reading.h"
#include "core/index_store.h"

namespace {

// Large enough that a full index takes a few reads, small enough that each
// block is still in the cache when its lines are copied out.
constexpr std::size_t DEFAULT_BLOCK_SIZE = 128 * 1024;
// A record, a CR and one byte more: a line that reaches this without its LF
// can no longer be 240 bytes long.
constexpr std::size_t KEEP = ENTRY_LENGTH + 2;
constexpr std::size_t REJECTED_KEEP = ENTRY_LENGTH + 1;

char* keptBuffer() {
  static const std::unique_ptr<char[]> buffer(new char[DEFAULT_BLOCK_SIZE]);
  return buffer.get();
}

// Whether an LF lies at or after offset from. Reads backward from the end,
// so a file that ends in a line end answers from its last block.
Result<bool> lineEndFrom(int fd, off_t from, off_t fileSize, char* buffer, std::size_t blockSize,
                         const std::string& path) {
  off_t end = fileSize;
  while (end > from) {
    const off_t start = std::max<off_t>(from, end - static_cast<off_t>(blockSize));
    const auto want = static_cast<std::size_t>(end - start);
    const Result<std::size_t> got = readAt(fd, buffer, want, start, path);
    if (!got) return got.error();
    if (std::memchr(buffer, '\n', got.value()) != nullptr) return true;
    end = start;  // bytes past a shrunk file's end hold no line end either
  }
  return false;
}

// The number of lines at which counting past a bad line at index bad may
// stop: beyond 100 × (bad - 1) lines, i * 100 / count is 0 for every i < bad.
std::int64_t countWorthReaching(std::int32_t bad) {
  return std::max<std::int64_t>(std::int64_t{bad} + 1, std::int64_t{100} * (bad - 1) + 1);
}

class IdxReader {
 public:
  IdxReader(const std::string& path, std::int32_t maxLines, std::vector<std::string>& slots,
            char* buffer, std::size_t blockSize)
      : path_(path),
        slots_(slots),
        buffer_(buffer),
        blockSize_(blockSize),
        stopAt_(std::max<std::int32_t>(maxLines, 0)) {}

  Result<IdxRead> run() {
    ReadableFile source;
    if (Status opened = openForReading(path_, source); !opened) return opened.error();
    fd_ = source.fd.get();
    result_.fileSize = source.size;
    if (stopAt_ > 0) readLines();
    if (failed_) return *failed_;
    // A line still open at the end has no LF: it is not read.
    if (inLine_ || skipping_) slotAt(result_.count).clear();
    return result_;
  }

 private:
  void readLines() {
    for (;;) {
      const Result<std::size_t> got = readSome(fd_, buffer_, blockSize_, path_);
      if (!got) {
        failed_ = got.error();
        return;
      }
      if (got.value() == 0) return;
      offset_ += static_cast<off_t>(got.value());
      if (!takeBlock(buffer_, buffer_ + got.value())) return;
    }
  }

  // False once reading is over.
  bool takeBlock(const char* p, const char* const end) {
    while (p < end) {
      if (rejected_ || skipping_) {
        // Past a bad line only line ends matter.
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (lf == nullptr) return true;
        p = lf + 1;
        if (skipping_) {
          skipping_ = false;
          if (!endLine(false)) return false;
        } else if (++result_.count >= stopAt_) {
          return false;
        }
        continue;
      }
      const auto available = static_cast<std::size_t>(end - p);
      if (!inLine_) {
        // The usual case: a line whose end lies in this block, one copy.
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', std::min(available, KEEP)));
        if (lf != nullptr) {
          const auto length = static_cast<std::size_t>(lf - p) - (lf > p && lf[-1] == '\r');
          std::string& slot = slotAt(result_.count);
          if (length == static_cast<std::size_t>(ENTRY_LENGTH)) {
            // A slot that held a record already has the size: one fixed copy.
            slot.resize(ENTRY_LENGTH);
            std::memcpy(slot.data(), p, ENTRY_LENGTH);
          } else {
            slot.assign(p, std::min(length, REJECTED_KEEP));
          }
          p = lf + 1;
          result_.linesEnd = offset_ - (end - p);
          if (!endLine(length == static_cast<std::size_t>(ENTRY_LENGTH))) return false;
          continue;
        }
        if (available >= KEEP) {
          slotAt(result_.count).assign(p, REJECTED_KEEP);
          p += KEEP;
          if (!startSkipping(p, end)) return false;
          continue;
        }
        slotAt(result_.count).assign(p, available);  // the line goes on in the next block
        inLine_ = true;
        return true;
      }

      std::string& line = slots_[static_cast<std::size_t>(result_.count)];
      const std::size_t room = KEEP - line.size();
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', std::min(available, room)));
      if (lf != nullptr) {
        line.append(p, lf);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool record = line.size() == static_cast<std::size_t>(ENTRY_LENGTH);
        if (line.size() > REJECTED_KEEP) line.resize(REJECTED_KEEP);
        inLine_ = false;
        p = lf + 1;
        result_.linesEnd = offset_ - (end - p);
        if (!endLine(record)) return false;
        continue;
      }
      if (available >= room) {
        line.append(p, room - 1);  // REJECTED_KEEP bytes in all
        inLine_ = false;
        p += room;
        if (!startSkipping(p, end)) return false;
        continue;
      }
      line.append(p, end);
      return true;
    }
    return true;
  }

  // Ends the line being read; false once reading is over.
  bool endLine(bool record) {
    if (!record) {
      result_.firstBad = result_.count;
      rejected_ = true;
      stopAt_ = static_cast<std::int32_t>(
          std::min<std::int64_t>(stopAt_, countWorthReaching(result_.firstBad)));
    }
    return ++result_.count < stopAt_;
  }

  // The line being read is too long to be a record and goes on from p (in
  // the block ending at end). When no line after it could matter, all that
  // is left to know is whether it ends at all, which the file's tail tells.
  bool startSkipping(const char* p, const char* end) {
    if (std::int64_t{result_.count} + 1 >=
        std::min<std::int64_t>(stopAt_, countWorthReaching(result_.count))) {
      const off_t from = offset_ - static_cast<off_t>(end - p);
      const Result<bool> ends =
          lineEndFrom(fd_, from, static_cast<off_t>(result_.fileSize), buffer_, blockSize_, path_);
      if (!ends) {
        failed_ = ends.error();
      } else if (ends.value()) {
        endLine(false);
      } else {
        slotAt(result_.count).clear();  // an unterminated last line is not read
      }
      return false;
    }
    skipping_ = true;
    return true;
  }

  std::string& slotAt(std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    if (slots_.size() <= i) slots_.resize(i + 1);
    return slots_[i];
  }

  const std::string& path_;
  std::vector<std::string>& slots_;
  char* const buffer_;
  const std::size_t blockSize_;
  std::int32_t stopAt_;
  int fd_ = -1;
  off_t offset_ = 0;  // file offset just past the buffer's bytes
  IdxRead result_;
  std::optional<Error> failed_;  // a read failed: the read is over
  bool inLine_ = false;          // the slot at result_.count holds the start of a line
  bool skipping_ = false;        // the rest of a too long line is being passed over
  bool rejected_ = false;        // a bad line was read; only line ends are counted
};

Result<IdxLines> linesOf(std::vector<std::string>& slots, const Result<IdxRead>& got) {
  if (!got) return got.error();
  const IdxRead& read = got.value();
  IdxLines result;
  result.lineCount = read.count;
  result.fileSize = read.fileSize;
  slots.resize(static_cast<std::size_t>(read.firstBad >= 0 ? read.firstBad + 1 : read.count));
  result.lines = std::move(slots);
  return result;
}

}  // namespace

Result<IdxRead> readIdxInto(const std::string& path, std::int32_t maxLines,
                            std::vector<std::string>& slots) {
  return IdxReader(path, maxLines, slots, keptBuffer(), DEFAULT_BLOCK_SIZE).run();
}

Result<IdxRead> readIdxIntoInBlocks(const std::string& path, std::int32_t maxLines,
                                    std::vector<std::string>& slots, std::size_t blockSize) {
  blockSize = std::max<std::size_t>(blockSize, 1);
  const auto buffer = std::make_unique<char[]>(blockSize);
  return IdxReader(path, maxLines, slots, buffer.get(), blockSize).run();
}

Result<IdxLines> readIdxLines(const std::string& path, std::int32_t maxLines) {
  std::vector<std::string> slots;
  return linesOf(slots, readIdxInto(path, maxLines, slots));
}

Result<IdxLines> readIdxLinesInBlocks(const std::string& path, std::int32_t maxLines,
                                      std::size_t blockSize) {
  std::vector<std::string> slots;
  return linesOf(slots, readIdxIntoInBlocks(path, maxLines, slots, blockSize));
}
