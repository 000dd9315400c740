// What linkdex-cli says: data to stdout, messages to stderr, and the lines
// of entries both list and find show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"

namespace cli {

// A message on stderr, "linkdex-cli: text".
void note(const std::string& text);
// Data on stdout; throws Failure (EXIT_ERROR) when it cannot be written.
void out(std::string_view bytes);
// Flushes stdout; throws Failure (EXIT_ERROR) when it cannot be written.
void flushOut();

// The numbered lines of the entries numbered (from 1), UTF-8, one a line.
std::string numberedLines(const std::vector<IndexEntry>& entries,
                          const std::vector<std::int32_t>& numbers);

// The text with every control character a space, for one-line outputs.
std::string tabFree(std::string text);

}  // namespace cli
