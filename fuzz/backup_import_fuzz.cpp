// Arbitrary bytes through the bookmark backup import.
#include <cstddef>
#include <cstdint>

#include "formats/firefox_json.h"
#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzImport(data, size, formats::parseFirefoxBackup);
}
