// Arbitrary bytes through the csv import.
#include <cstddef>
#include <cstdint>

#include "formats/csv.h"
#include "import_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzzImport(data, size, formats::parseCsv);
}
