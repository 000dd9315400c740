/*
 * Sends data to stdout and messages to stderr, and turns entries into text lines. Stdout is
 * buffered, so flushOut has to follow the last out for a late write failure, such as a full disk,
 * to reach the exit code.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/exit_codes.h"
#include "core/ansi.h"
#include "core/listing.h"

namespace cli {

void note(const std::string& text) { std::fprintf(stderr, "linkdex-cli: %s\n", text.c_str()); }

void out(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
    throw Failure{EXIT_ERROR, std::string("cannot write the output: ") + std::strerror(errno)};
  }
}

void flushOut() {
  if (std::fflush(stdout) != 0) {
    throw Failure{EXIT_ERROR, std::string("cannot write the output: ") + std::strerror(errno)};
  }
}

std::string numberedLines(const std::vector<IndexEntry>& entries,
                          const std::vector<std::int32_t>& numbers) {
  std::string text;
  text.reserve(numbers.size() * (ENTRY_LENGTH + 8));
  for (const std::int32_t n : numbers) {
    // Numbers count from 1: the caller must pass values from 1 to entries.size().
    text += ansiToUtf8(numberedLine(n, entries[static_cast<std::size_t>(n - 1)]));
    text += '\n';
  }
  return text;
}

std::string tabFree(std::string text) {
  for (char& c : text) {
    // Without the cast a signed char makes UTF-8 bytes from 0x80 up negative, and they would
    // become spaces.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return text;
}

}  // namespace cli
