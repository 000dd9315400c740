// vCard: 2.1, 3.0 and 4.0 read, 4.0 written (FN, EMAIL, NOTE).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "formats/parsed.h"

namespace formats {

// One item per EMAIL of a card: FN (or N) as the name, NOTE as What?. Lines
// end in CR, LF or CR LF; folded lines and quoted-printable soft line breaks
// are joined; parameter values may be quoted; QUOTED-PRINTABLE and BASE64
// values are decoded and read in their CHARSET (UTF-8 when none is named and
// the bytes are UTF-8, else Windows-1252). The other properties are counted
// by name in leftOut.
Parsed parseVcard(std::string_view vcard);
// One card per entry that is not deleted, content lines folded at 75 bytes.
std::string vcardText(const std::vector<IndexEntry>& entries);
// One card per item, its text as read (UTF-8).
std::string vcardOf(const std::vector<Imported>& items);

}  // namespace formats
