// The outside files a command reads whole: a file named, or stdin for "-".
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Files read from outside are refused beyond this size.
constexpr std::int64_t MAX_INPUT_BYTES = 256LL * 1024 * 1024;

// The bytes of path ("-": stdin). Throws Failure (EXIT_ERROR) when it cannot
// be read, is not a plain file, or is larger than MAX_INPUT_BYTES.
std::string readInput(const std::string& path);

}  // namespace cli
