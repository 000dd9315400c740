// Arbitrary bytes through the html import.
#include <cstddef>
#include <cstdint>

#include "formats/bookmark_html.h"
#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzImport(data, size, formats::parseBookmarkHtml);
}
