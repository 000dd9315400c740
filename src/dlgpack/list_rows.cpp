// The list viewer's rows: a small cache of the file's blocks, bounded
// searches for line ends, and the characters a row shows.
#include "dlgpack/list_rows.h"

#include <algorithm>
#include <cstring>

#include "core/ansi.h"

namespace {

constexpr unsigned char LF = '\n';
constexpr unsigned char CR = '\r';

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence in p[0..avail) at its start, with its
// code point; 0 when it is not one (bad, overlong, surrogate, cut short).
int utf8Sequence(const unsigned char* p, std::int64_t avail, char32_t& code) {
  const unsigned char b = p[0];
  if (b < 0x80) {
    code = b;
    return 1;
  }
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (avail < length) return 0;
  if (p[1] < low || p[1] > high) return 0;
  for (int i = 2; i < length; ++i) {
    if (!continuation(p[i])) return 0;
  }
  char32_t c = b & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
  code = c;
  return length;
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
    char32_t code = 0;
    const int length = utf8At(i, size_, code);
    if (length == 0) return false;
    i += length;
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
    for (std::int64_t i = to - start - 1; i >= 0; --i) {
      if (p[i] == LF) return start + i;
    }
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
    char32_t c = 0;
    int length = utf8_ ? utf8At(i, end, c) : 0;
    if (length == 0) {
      c = ansiToUnicode(byteAt(i));
      length = 1;
    }
    i += length;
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
  return walk(row, 0, -1, [](char32_t) {});
}
