// The list viewer's rows: a small cache of the file's blocks, bounded
// searches for line ends, and the characters a row shows.
#include "dlgpack/list_rows.h"

#include <algorithm>
#include <cstring>

#include "core/ansi.h"

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';

// Length of the valid UTF-8 sequence in p[0..avail) at its start, with its
// code point; 0 when it is not one (bad, overlong, surrogate, cut short).
int utf8Sequence(const unsigned char* p, std::int64_t avail, char32_t& code) {
  const Utf8Step step = decodeUtf8Step(
      std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(avail)));
  if (!step.valid) return 0;
  code = step.codePoint;
  return static_cast<int>(step.length);
}

// Eight bytes of ASCII (no high bit) none of which is a tab.
bool plainEight(std::uint64_t eight) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  constexpr std::uint64_t HIGHS = 0x8080808080808080u;
  const std::uint64_t tabs = eight ^ (ONES * '\t');
  const bool hasTab = ((tabs - ONES) & ~tabs & HIGHS) != 0;
  return (eight & HIGHS) == 0 && !hasTab;
}

char32_t shown(char32_t c) {
  if (c < 0x20) return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  if (c >= 0x80 && c <= 0x9F) return 0x2426;
  return c;
}

}  // namespace

ListRows::ListRows(Reader read, std::int64_t size, std::int64_t maxRowBytes)
    : read_(std::move(read)),
      size_(read_ ? std::max<std::int64_t>(size, 0) : 0),
      maxRow_(std::max<std::int64_t>(maxRowBytes, 1)) {
  blocks_.resize(CACHED_BLOCKS);
  utf8_ = sampleIsUtf8();
  lastRow_ = size_ == 0 ? 0 : rowOf(size_ - 1);
}

const unsigned char* ListRows::bytesAt(std::int64_t offset, std::int64_t& count) const {
  static const unsigned char nothing = 0;
  if (offset < 0 || offset >= size_) {
    count = 0;
    return &nothing;
  }
  const std::int64_t start = offset / BLOCK_BYTES * BLOCK_BYTES;
  ++clock_;
  std::size_t found = lastBlock_;
  if (blocks_[found].offset != start) {
    found = 0;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
      if (blocks_[i].offset == start) {
        found = i;
        break;
      }
      if (blocks_[i].used < blocks_[found].used) found = i;
    }
    Block& block = blocks_[found];
    if (block.offset != start) {
      const std::int64_t length = std::min(BLOCK_BYTES, size_ - start);
      block.bytes.assign(static_cast<std::size_t>(length), 0);
      const std::int64_t got = read_(start, block.bytes.data(), length);
      // Bytes the file no longer has stay NUL.
      if (got < length)
        std::fill(block.bytes.begin() + std::max<std::int64_t>(got, 0), block.bytes.end(), 0);
      block.offset = start;
    }
  }
  lastBlock_ = found;
  Block& block = blocks_[found];
  block.used = clock_;
  const std::int64_t at = offset - start;
  count = static_cast<std::int64_t>(block.bytes.size()) - at;
  return block.bytes.data() + at;
}

unsigned char ListRows::byteAt(std::int64_t offset) const {
  std::int64_t count = 0;
  return *bytesAt(offset, count);
}

int ListRows::utf8At(std::int64_t offset, std::int64_t end, char32_t& code) const {
  std::int64_t count = 0;
  const unsigned char* p = bytesAt(offset, count);
  const std::int64_t avail = end - offset;
  if (count >= std::min<std::int64_t>(avail, 4)) return utf8Sequence(p, avail, code);
  // The sequence goes on in the next block.
  unsigned char copy[4];
  const std::int64_t length = std::min<std::int64_t>(avail, 4);
  for (std::int64_t i = 0; i < length; ++i) copy[i] = byteAt(offset + i);
  return utf8Sequence(copy, length, code);
}

// Valid UTF-8 up to the end of the sample; a sequence cut by the sample's
// end counts as valid when the file goes on.
bool ListRows::sampleIsUtf8() const {
  const std::int64_t end = std::min(size_, ENCODING_SAMPLE);
  std::int64_t i = 0;
  while (i < end) {
    std::int64_t count = 0;
    const unsigned char* p = bytesAt(i, count);
    const std::int64_t span = std::min(count, end - i);
    std::int64_t j = 0;
    while (j < span) {
      // Plain ASCII eight bytes at a time.
      std::uint64_t eight = 0;
      if (span - j >= 8 && (std::memcpy(&eight, p + j, 8), (eight & 0x8080808080808080u) == 0)) {
        j += 8;
        continue;
      }
      if (p[j] < 0x80) {
        ++j;
        continue;
      }
      char32_t code = 0;
      // Near the block's end the sequence may go on in the next block, or
      // past the sample into the rest of the file.
      const int length =
          span - j >= 4 ? utf8Sequence(p + j, span - j, code) : utf8At(i + j, size_, code);
      if (length == 0) return false;
      j += length;
    }
    i += j;
  }
  return true;
}

std::int64_t ListRows::findLf(std::int64_t from, std::int64_t to) const {
  while (from < to) {
    std::int64_t count = 0;
    const unsigned char* p = bytesAt(from, count);
    count = std::min(count, to - from);
    const void* hit = std::memchr(p, LF, static_cast<std::size_t>(count));
    if (hit) return from + (static_cast<const unsigned char*>(hit) - p);
    from += count;
  }
  return to;
}

std::int64_t ListRows::findLfBack(std::int64_t from, std::int64_t to) const {
  while (to > from) {
    const std::int64_t start = std::max(from, (to - 1) / BLOCK_BYTES * BLOCK_BYTES);
    std::int64_t count = 0;
    const unsigned char* p = bytesAt(start, count);
    const std::size_t length = static_cast<std::size_t>(to - start);
#if defined(__GLIBC__)
    if (const void* hit = ::memrchr(p, LF, length)) {
      return start + (static_cast<const unsigned char*>(hit) - p);
    }
#else
    for (std::size_t i = length; i-- > 0;) {
      if (p[i] == LF) return start + static_cast<std::int64_t>(i);
    }
#endif
    to = start;
  }
  return -1;
}

std::int64_t ListRows::rowOf(std::int64_t offset) const {
  if (size_ == 0) return 0;
  const std::int64_t p = std::clamp<std::int64_t>(offset, 0, size_ - 1);
  // The cut of a long line at or before p; the line's LF is never a cut.
  std::int64_t cut = p / maxRow_ * maxRow_;
  if (cut == p && cut > 0 && byteAt(p) == LF) cut -= maxRow_;

  // A line of maxRow_ bytes ending at p has its predecessor's LF at p - maxRow_ - 1.
  const std::int64_t from = std::max<std::int64_t>(0, p - maxRow_ - 1);
  const std::int64_t lf = findLfBack(from, p);
  if (lf < 0 && from > 0) return cut;  // no line end that near: a long line
  const std::int64_t line = lf < 0 ? 0 : lf + 1;
  // A line of at most maxRow_ bytes is one row.
  const std::int64_t limit = std::min(size_, line + maxRow_ + 1);
  if (findLf(p, limit) < limit || size_ <= line + maxRow_) return line;
  return std::max(line, cut);
}

std::int64_t ListRows::next(std::int64_t row) const {
  if (row >= size_) return size_;
  const std::int64_t limit = std::min(size_, row + maxRow_ + 1);
  const std::int64_t lf = findLf(row, limit);
  if (lf < limit) return lf + 1;
  if (size_ <= row + maxRow_) return size_;
  return (row / maxRow_ + 1) * maxRow_;
}

std::int64_t ListRows::previous(std::int64_t row) const {
  return row <= 0 ? 0 : rowOf(std::min(row, size_) - 1);
}

std::int64_t ListRows::moved(std::int64_t row, std::int64_t count) const {
  for (; count > 0 && row < lastRow_; --count) row = next(row);
  for (; count < 0 && row > 0; ++count) row = previous(row);
  return std::min(row, lastRow_);
}

std::int64_t ListRows::rowEnd(std::int64_t row) const {
  std::int64_t end = next(row);
  if (end > row && byteAt(end - 1) == LF) {
    --end;
    if (end > row && byteAt(end - 1) == CR) --end;
  }
  return end;
}

template <typename Put>
std::int64_t ListRows::walk(std::int64_t row, std::int64_t first, std::int64_t last,
                            Put put) const {
  if (row < 0 || row >= size_) return 0;
  const std::int64_t end = rowEnd(row);
  std::int64_t i = row;
  if (utf8_ && row == 0 && end >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB &&
      byteAt(2) == 0xBF) {
    i = 3;  // the byte order mark is no character of the text
  }
  std::int64_t column = 0;
  while (i < end && (last < 0 || column <= last)) {
    std::int64_t count = 0;
    const unsigned char* p = bytesAt(i, count);
    const std::int64_t span = std::min(count, end - i);
    std::int64_t j = 0;
    while (j < span && (last < 0 || column <= last)) {
      // Eight plain ASCII characters without a tab, when none of them is shown.
      std::uint64_t eight = 0;
      if (span - j >= 8 && column + 8 <= first &&
          (std::memcpy(&eight, p + j, 8), plainEight(eight))) {
        j += 8;
        column += 8;
        continue;
      }
      char32_t c = p[j];
      int length = 1;
      if (c >= 0x80) {
        length = 0;
        if (utf8_) {
          length = span - j >= 4 ? utf8Sequence(p + j, span - j, c) : utf8At(i + j, end, c);
        }
        if (length == 0) {
          c = ansiToUnicode(p[j]);
          length = 1;
        }
      }
      j += length;
      if (c == U'\t') {
        const std::int64_t stop = (column / TAB_WIDTH + 1) * TAB_WIDTH;
        for (; column < stop; ++column) {
          if (column >= first && (last < 0 || column <= last)) put(U' ');
        }
        continue;
      }
      if (column >= first) put(shown(c));
      ++column;
    }
    i += j;
  }
  return column;
}

std::u32string ListRows::text(std::int64_t row, std::int64_t first, std::int64_t count) const {
  std::u32string out;
  if (count <= 0) return out;
  walk(row, std::max<std::int64_t>(first, 0), std::max<std::int64_t>(first, 0) + count - 1,
       [&out](char32_t c) { out += c; });
  return out;
}

std::int64_t ListRows::columns(std::int64_t row) const {
  // From a first column past any row: every column is counted, none shown.
  return walk(row, MAX_ROW_BYTES * TAB_WIDTH + 1, -1, [](char32_t) {});
}
