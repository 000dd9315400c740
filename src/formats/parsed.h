// What a reader of an outside format gives: the items it read in UTF-8, the
// reports of what it passed over, and the error that refuses a whole input.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace formats {

// One item read from outside: its fields in UTF-8, and where it came from
// ("line 12", "bookmark 3") for the reports.
struct Imported {
  std::string name, address, what;
  std::string where;
};

// Items read, and what was passed over, one report line each.
struct Parsed {
  std::vector<Imported> items;
  std::vector<std::string> skipped;
};

// An input the reader refuses as a whole (a quoted field that never ends, a
// database that cannot be opened); what() is the message for the user.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace formats
