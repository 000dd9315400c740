// Load ASCII's count of a text file's lines, read in blocks and never held.
#include "core/text_line_count.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/file_reading.h"
#include "core/index_store.h"

namespace {

constexpr std::size_t BLOCK_SIZE = 128 * 1024;

}  // namespace

Result<TextLineCount> countTextLines(const std::string& path, std::int32_t maxLines) {
  return countTextLinesInBlocks(path, maxLines, BLOCK_SIZE);
}

Result<TextLineCount> countTextLinesInBlocks(const std::string& path, std::int32_t maxLines,
                                             std::size_t blockSize) {
  blockSize = std::max<std::size_t>(blockSize, 1);
  ReadableFile source;
  if (Status opened = openForReading(path, source); !opened) return opened.error();
  TextLineCount result;
  result.fileSize = source.size;
  if (maxLines <= 0) return result;
  const auto buffer = std::make_unique<char[]>(blockSize);
  std::int64_t count = 0;
  std::int64_t length = 0;  // bytes of the line so far, its CR included
  bool endsInCr = false;    // the line's last byte so far is a CR
  for (;;) {
    const Result<std::size_t> got = readSome(source.fd.get(), buffer.get(), blockSize, path);
    if (!got) return got.error();
    if (got.value() == 0) break;  // a last line without LF is not read
    const char* p = buffer.get();
    const char* const end = p + got.value();
    while (const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p))) {
      length += lf - p;
      if (lf > p) endsInCr = lf[-1] == '\r';
      const std::int64_t characters = length - (length > 0 && endsInCr);
      if (characters > ENTRY_LENGTH && result.firstLong < 0) {
        result.firstLong = static_cast<std::int32_t>(count);
      }
      count += characters == 0 ? 1 : (characters + TEXT_LINE_LENGTH - 1) / TEXT_LINE_LENGTH;
      if (count >= maxLines) {
        result.count = maxLines;
        return result;
      }
      length = 0;
      endsInCr = false;
      p = lf + 1;
    }
    length += end - p;
    if (end > p) endsInCr = end[-1] == '\r';
  }
  result.count = static_cast<std::int32_t>(count);
  return result;
}
