// CHK_VALU: the library's number check, which tells the user itself when a
// typed number is not acceptable.
#include <string>

#include "core/number_rule.h"
#include "dlgpack/dlgpack.h"
#include "platform/dialogs.h"
#include "platform/window.h"

std::int16_t CHK_VALU(std::int32_t minimum, std::int32_t maximum, const char* text) {
  if (isWholeNumberIn(minimum, maximum, text ? std::string_view(text) : std::string_view())) {
    return 1;
  }
  const std::string message =
      "Enter a number from " + std::to_string(minimum) + " to " + std::to_string(maximum) + "!";
  BWCCMessageBox(mainWindowHandle(), message, "Check Value", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}
