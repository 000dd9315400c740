// What a reader of an outside format gives: the items it read in UTF-8, the
// reports of what it passed over, and the error that refuses a whole input.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/index_store.h"

namespace formats {

// No reader gives more items than this: an index holds 5001, and a file of
// more is not one person's bookmarks or addresses but bad input.
constexpr std::size_t MAX_ITEMS = 100000;

// One item read from outside: its fields in UTF-8, and where it came from
// ("line 12", "bookmark 3") for the reports.
struct Imported {
  std::string name, address, what;
  std::string where;
};

// Items read, what was passed over (one report line each), and what of the
// input the items do not carry, named once for the summary ("columns not
// used: Phone", "TEL 2, ADR 1 not carried").
struct Parsed {
  std::vector<Imported> items;
  std::vector<std::string> skipped;
  std::vector<std::string> leftOut;
  bool addresses = false;  // the items are e-mail addresses (contacts)
};

// An input the reader refuses as a whole (a quoted field that never ends, a
// database that cannot be opened); what() is the message for the user.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Throws FormatError when parsed already holds MAX_ITEMS items.
void checkItemCount(const Parsed& parsed);

// The entries that are not deleted, as items in UTF-8: what the writers of
// the outside formats write.
std::vector<Imported> liveItems(const std::vector<IndexEntry>& entries);

}  // namespace formats
