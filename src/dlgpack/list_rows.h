// The rows of the list viewer over a file's bytes, read in blocks as they
// are needed and never whole: where each row starts and what it shows.
// Every search is bounded, so any place of a file of any size is reached at
// once. Bytes are read, not mapped: a file cut short while it is shown reads
// as NUL bytes instead of faulting.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A row is a line without its LF (and a CR before it). A line longer than
// maxRowBytes is cut into rows at every multiple of maxRowBytes of the file.
class ListRows {
 public:
  // Long enough for any line a person reads; a search for a row's start or
  // end never looks at more than this.
  static constexpr std::int64_t MAX_ROW_BYTES = std::int64_t{1} << 20;
  // Bytes looked at to tell UTF-8 from Windows-1252.
  static constexpr std::int64_t ENCODING_SAMPLE = std::int64_t{1} << 20;
  static constexpr int TAB_WIDTH = 8;
  static constexpr std::int64_t BLOCK_BYTES = std::int64_t{64} << 10;
  // Holds a whole row with the blocks around it, so that moving through long
  // rows reads each block once.
  static constexpr int CACHED_BLOCKS = 40;

  // Reads up to count bytes at offset into buffer; returns how many it got
  // (fewer, or a negative number, when the file is shorter than it was).
  using Reader =
      std::function<std::int64_t(std::int64_t offset, unsigned char* buffer, std::int64_t count)>;

  ListRows() : ListRows(nullptr, 0) {}
  ListRows(Reader read, std::int64_t size, std::int64_t maxRowBytes = MAX_ROW_BYTES);

  std::int64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // True when the sample is valid UTF-8: the file is shown as UTF-8 (a bad
  // sequence further on shows its bytes as Windows-1252); otherwise every
  // byte is a Windows-1252 character.
  bool utf8() const { return utf8_; }

  // Rows are named by their first byte's offset, from 0 to lastRow().
  std::int64_t rowOf(std::int64_t offset) const;  // the row holding that byte
  std::int64_t next(std::int64_t row) const;      // size() after the last row
  std::int64_t previous(std::int64_t row) const;  // 0 stays 0
  std::int64_t lastRow() const { return lastRow_; }
  // count rows further down (negative: up), stopping at the first and last.
  std::int64_t moved(std::int64_t row, std::int64_t count) const;

  // What a row shows from column first on, at most count columns: tabs
  // widened to the next stop, control characters as placeholders (see
  // isPlaceholder), nothing ever dropped.
  std::u32string text(std::int64_t row, std::int64_t first, std::int64_t count) const;
  // The row's width in columns.
  std::int64_t columns(std::int64_t row) const;

  // Placeholders stand for control characters: U+2400 + c for c below 32,
  // U+2421 for DEL, U+2426 for the C1 controls U+0080 to U+009F.
  static bool isPlaceholder(char32_t c) { return c >= 0x2400 && c <= 0x2426; }

 private:
  struct Block {
    std::int64_t offset = -1;
    std::vector<unsigned char> bytes;
    std::uint64_t used = 0;
  };
  // The bytes from offset to the end of its block, and how many there are.
  const unsigned char* bytesAt(std::int64_t offset, std::int64_t& count) const;
  unsigned char byteAt(std::int64_t offset) const;
  // The valid UTF-8 sequence at offset (not past end): its length and code
  // point; 0 when there is none.
  int utf8At(std::int64_t offset, std::int64_t end, char32_t& code) const;
  bool sampleIsUtf8() const;
  std::int64_t findLf(std::int64_t from, std::int64_t to) const;      // to if none
  std::int64_t findLfBack(std::int64_t from, std::int64_t to) const;  // -1 if none
  std::int64_t rowEnd(std::int64_t row) const;                        // end of its shown bytes
  // Walks the row's characters, calling put(character) for the columns from
  // first on; stops after last, or at the end when last is negative. Returns
  // the columns walked.
  template <typename Put>
  std::int64_t walk(std::int64_t row, std::int64_t first, std::int64_t last, Put put) const;

  Reader read_;
  std::int64_t size_;
  std::int64_t maxRow_;
  mutable std::vector<Block> blocks_;
  mutable std::size_t lastBlock_ = 0;
  mutable std::uint64_t clock_ = 0;
  bool utf8_ = true;
  std::int64_t lastRow_ = 0;
};
