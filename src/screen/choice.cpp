// The choice lists that commands pop up to ask for a field, an order or a
// utility: a pop-up menu whose first line is its title.
#include "screen/choice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "state/app_state.h"

namespace {

// The lines are numbered from 1 after this base: the positions are not
// command ids, and no string has an id here, so a highlighted line shows no
// menu help of its own.
constexpr UINT LINE_ID_BASE = 0xE000;

}  // namespace

int popupChoice(std::string_view choices, int x, int y) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t bar = choices.find('|', start);
    pieces.push_back(choices.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::size_t longest = 0;
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    AppendMenu(menu, MF_STRING, LINE_ID_BASE + static_cast<UINT>(i + 1), pieces[i]);
    longest = std::max(longest, pieces[i].size());
  }
  const int w = dialogBaseUnitX() * static_cast<int>(longest + 1);
  const int h = dialogBaseUnitY() * static_cast<int>(pieces.size() + 1);
  const int picked =
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, x - w / 2, y - h / 2, app.mainWindow);
  DestroyMenu(menu);
  const int line = picked > 0 ? picked - static_cast<int>(LINE_ID_BASE) : 0;
  return line > 0 ? line - 1 : 0;
}

int popupChoiceCentred(std::string_view choices) {
  return popupChoice(choices, app.windowWidth / 2, app.windowHeight / 2);
}
