// Small text pieces the plain-text readers share.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// The text without spaces and tabs at both ends.
std::string trimBlanks(std::string_view text);

}  // namespace formats
