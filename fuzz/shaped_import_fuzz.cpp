// Arbitrary bytes as import reads a file: its shape told from the content,
// its text decoded (UTF-16 too), read by that shape's reader; every address
// the index cannot hold is written as the rejects file would be and must read
// back the same from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/fields.h"
#include "formats/input_shape.h"
#include "import_checks.h"

namespace {

bool hasControl(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const formats::Shape shape = formats::shapeOf(bytes);
  try {
    const formats::Parsed parsed = formats::parseShaped(shape, bytes, 1 << 20);
    checkImport(parsed);
    const IndexKind kind = parsed.addresses ? IndexKind::Email : IndexKind::Web;
    std::vector<formats::Imported> rejected;
    formats::Notes notes;
    for (const formats::Imported& read : parsed.items) {
      const formats::Imported item = formats::trimmedItem(read);
      if (item.address.empty() || hasControl(item.address) || hasControl(item.name) ||
          hasControl(item.what)) {
        continue;
      }
      if (!formats::keptEntry(item, kind, formats::FieldMode::Lenient, notes).entry) {
        rejected.push_back(item);
      }
    }
    if (rejected.empty() || formats::formatOf(shape).empty()) return 0;
    const std::string format =
        formats::formatOf(shape) == "json" ? "html" : formats::formatOf(shape);
    const std::string text = formats::itemsText(format, rejected);
    const formats::Parsed again = formats::parseShaped(formats::shapeOf(text), text, 1 << 20);
    std::size_t at = 0;
    for (const formats::Imported& item : again.items) {
      if (at < rejected.size() && formats::trimmedItem(item).address == rejected[at].address) ++at;
    }
    if (at != rejected.size()) {
      std::fprintf(stderr, "a rejected address did not read back: %s\n",
                   at < rejected.size() ? rejected[at].address.c_str() : "");
      std::abort();
    }
  } catch (const formats::FormatError&) {
  }
  return 0;
}
