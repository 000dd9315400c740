// vCard: 3.0 and 4.0 read, 4.0 written (FN, EMAIL, NOTE).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

// One item per EMAIL of a card: FN (or N) as the name, NOTE as What?.
Parsed parseVcard(std::string_view vcard);
// One card per entry that is not deleted, content lines folded at 75 bytes.
std::string vcardText(const std::vector<IndexEntry>& entries);

}  // namespace formats
