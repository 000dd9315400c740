// The choice lists that commands pop up to ask for a field, an order or a
// utility.
#pragma once

#include <string_view>

// Shows the choice list centred on (x, y); 0 for a dismissal or the title
// line, otherwise the picked choice's number (1 for the first after the title).
int popupChoice(std::string_view choices, int x, int y);
// The same, centred on the start-up window.
int popupChoiceCentred(std::string_view choices);
