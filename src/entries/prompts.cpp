// The item-number and search-text prompts.
#include "entries/prompts.h"

#include <cstdint>
#include <string>

#include "core/ansi.h"
#include "core/index_store.h"
#include "core/number_rule.h"
#include "core/shown_names.h"
#include "dlgpack/dlgpack.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

constexpr std::int16_t SEARCH_PROMPT_LENGTH = 60;
constexpr int PROMPT_BELOW_CLIENT_TOP = 42;

// Built at each call from the current commandName, so the " Item" that viewItem appends before
// asking shows in the caption.
std::string captionWithKind() {
  return app.commandName + std::string(currentKindWords().bracketed);
}

// Ten units for each character of prompt and answer, plus one between: "Enter Item #" with 3
// digits gives 10 * (12 + 1 + 3) = 160.
std::int32_t widthHint(std::size_t promptLength, int maxLength) {
  return 10 * (static_cast<std::int32_t>(promptLength) + 1 + maxLength);
}

}  // namespace

std::string promptItemNumber(std::string_view prompt, std::string_view preset) {
  const std::int32_t count = countOf(store.currentKind);
  store.workCount = count;
  const std::string countText = std::to_string(count);
  // A count of 250 leaves room for 3 digits, so 999 can still be typed; callers check the range
  // with CHK_VALU.
  const auto digits = static_cast<std::int16_t>(countText.size());
  std::string buffer(preset);
  return INPUT_STRING(captionWithKind(), "[between 1 - " + countText + "]", prompt, buffer, digits,
                      widthHint(prompt.size(), digits), app.clientTop + PROMPT_BELOW_CLIENT_TOP);
}

std::string promptSearchText(SearchField field) {
  playCue1();
  // Set before the prompt, so it changes even when the search is then cancelled.
  store.currentFileName = bareFileName(fileNameOf(store.currentKind));
  const std::string prompt = "Enter " + std::string(searchSlot(field).label) + "(*=ALL): ";
  std::string buffer;
  const std::string typed =
      INPUT_STRING(captionWithKind(), "(will find each match in order/not case sensitive)", prompt,
                   buffer, SEARCH_PROMPT_LENGTH, widthHint(prompt.size(), SEARCH_PROMPT_LENGTH),
                   app.clientTop + PROMPT_BELOW_CLIENT_TOP);
  // The prompt refuses what an entry cannot hold, so this always converts.
  return utf8ToAnsi(typed).value_or(std::string());
}

// Text that is no whole number gives 0, which is below the first item, so showItemDialog shows
// nothing for it.
std::int32_t itemNumberIn(std::string_view text) {
  return static_cast<std::int32_t>(wholeNumber(text).value_or(0));
}
