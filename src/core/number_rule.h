// The number rule of CHK_VALU, apart from its message box, so that it can be
// checked without a display. It lives in number_rule.cpp, which needs no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// True when text is a whole number from minimum to maximum inclusive: blanks
// around it, an optional sign, then decimal digits only. Never true when
// maximum is below minimum.
bool isWholeNumberIn(std::int32_t minimum, std::int32_t maximum, std::string_view text);
// The value of a whole number by that rule (blanks around it, an optional
// sign, decimal digits), or nothing for any other text.
std::optional<std::int64_t> wholeNumber(std::string_view text);
