// Arbitrary bytes through the vcard import.
#include <cstddef>
#include <cstdint>

#include "formats/vcard.h"
#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzImport(data, size, formats::parseVcard);
}
