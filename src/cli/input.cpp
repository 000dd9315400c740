/*
 * Reads a whole file, or standard input for "-", into one string and refuses more than
 * MAX_INPUT_BYTES.
 */
#include "cli/input.h"

#include <unistd.h>

#include "cli/exit_codes.h"
#include "core/file_reading.h"

namespace cli {

namespace {

Failure tooLarge(const std::string& what) {
  return Failure{EXIT_ERROR, what + " is larger than " + std::to_string(MAX_INPUT_BYTES >> 20) +
                                 " MB; nothing imported"};
}

}  // namespace

std::string readInput(const std::string& path) {
  int fd = STDIN_FILENO;
  // Declared outside the branch because it holds the opened descriptor, which the loop below still
  // reads through fd.
  ReadableFile file;
  if (path != "-") {
    if (const Status opened = openForReading(path, file); !opened) {
      throw Failure{EXIT_ERROR, errorText(opened.error())};
    }
    if (file.size > MAX_INPUT_BYTES) throw tooLarge(path);
    fd = file.fd.get();
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const Result<std::size_t> got = readSome(fd, buffer, sizeof buffer, path);
    if (!got) throw Failure{EXIT_ERROR, errorText(got.error())};
    if (got.value() == 0) return bytes;
    bytes.append(buffer, got.value());
    // Checked after each chunk too, since standard input has no size to test beforehand and a file
    // can grow while it is read.
    if (static_cast<std::int64_t>(bytes.size()) > MAX_INPUT_BYTES) {
      throw tooLarge(path == "-" ? std::string("the input") : path);
    }
  }
}

}  // namespace cli
