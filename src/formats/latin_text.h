// What ICU gives for text an index cannot hold: the nearest Latin text of a
// run of characters, and the forms of a Web address that browsers treat as
// the same address (the IDNA host, percent-encoded UTF-8 elsewhere).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

// The run of characters (UTF-8) in Latin letters, as near as ICU's
// transliterators go, in plain ASCII where it can ("Łukasz" -> "Lukasz").
std::string latinText(std::string_view utf8);

// The address (UTF-8) in ASCII as a browser sends it: the host in its IDNA
// form, every other non-ASCII byte percent-encoded. Nothing when the host
// has no IDNA form.
std::optional<std::string> browserAddress(std::string_view utf8);

}  // namespace formats
