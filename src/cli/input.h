// The outside files a command reads whole: a file named, or stdin for "-".
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Files read from outside are refused beyond this size: a browser's export of
// a full index's 5001 bookmarks with their icons is a few MB; every reader
// stays well under 512 MiB on an input of this size (bench/import_memory.py).
constexpr std::int64_t MAX_INPUT_BYTES = 64LL * 1024 * 1024;

// The bytes of path ("-": stdin). Throws Failure (EXIT_ERROR) when it cannot
// be read, is not a plain file, or is larger than MAX_INPUT_BYTES.
std::string readInput(const std::string& path);

}  // namespace cli
