// What every import parser must give for any input: items whose entries are
// whole records, hold no line break or control byte, and never read as deleted.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "formats/fields.h"
#include "formats/parsed.h"

inline void checkImport(const formats::Parsed& parsed) {
  formats::Notes notes;
  for (const formats::Imported& item : parsed.items) {
    const IndexEntry entry = formats::importedEntry(item, formats::FieldMode::Lenient, notes);
    bool ok = entry.size() == static_cast<std::size_t>(ENTRY_LENGTH) && !isDeleted(entry);
    for (const char c : entry) ok = ok && (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    if (!ok) {
      std::fprintf(stderr, "import fault at %s\n", item.where.c_str());
      std::abort();
    }
  }
}

// Runs one parser over the bytes; a FormatError is a refusal, which is allowed.
template <typename Parser>
int fuzzImport(const std::uint8_t* data, std::size_t size, Parser parse) {
  try {
    checkImport(parse(std::string_view(reinterpret_cast<const char*>(data), size)));
  } catch (const formats::FormatError&) {
  }
  return 0;
}
