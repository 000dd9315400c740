// Arbitrary bytes through the html import.
#include <cstddef>
#include <cstdint>

#include "cli/browsers.h"
#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzImport(data, size, cli::parseBookmarkHtml);
}
