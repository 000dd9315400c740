// Arbitrary bytes through the bookmarks json import.
#include <cstddef>
#include <cstdint>

#include "formats/chromium_bookmarks.h"
#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzImport(data, size, formats::parseChromiumBookmarks);
}
