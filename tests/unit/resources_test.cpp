// The menu bar and the string table: the ids the dispatcher and the help
// texts share, and LoadString's buffer rules.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "resources/menu_1.h"
#include "resources/strings.h"

namespace {

// Checks the string table and the menu against each other. loadString calls LoadString with a
// buffer of the wanted size, checks that the returned count equals the text's length, and hands
// the text back for comparison; an id without a string gives "". The menu tests walk the flat rows
// of MENU_1, whose nesting is given only by each row's level and order, and look up the help text
// under the same id the command has.
std::string loadString(UINT id, int size) {
  // Filled with 'x' and not with zeros, so the NUL that strlen finds has to come from LoadString.
  // Size 5 for id 1 gives "Read" and a count of 4.
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, 'x');
  const int n = LoadString(id, buffer.data(), size);
  EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buffer.data())) << "id " << id;
  return buffer.data();
}

// Id 0 alone is not enough, since the rows that open a popup carry no command either; the empty
// text tells them apart.
bool isSeparator(const MenuTemplateItem &item) { return item.text[0] == '\0' && item.id == 0; }

TEST(StringTable, TextsAndBufferLimits) {
  struct Case {
    UINT id;
    int size;
    const char *expected;
  } cases[] = {
      {1, 48, "Read index file into memory"},
      {14, 48, "Receive URL or Email address from Clipboard"},
      {242, 48, "Search on What?"},
      {799, 20, "Email"},
      {800, 20, "URL"},
      {815, 20, "from Clipboard"},
      {818, 20, "Exit"},
      {1, 5, "Read"},  // cut to size - 1 bytes
      {1, 1, ""},      // room for the NUL only
      {0, 48, ""},     // ids without a string
      {3, 48, ""},
      {202, 48, ""},
      {798, 20, ""},
      {819, 20, ""},
      {999, 20, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(loadString(c.id, c.size), c.expected) << "id " << c.id;
}

// Every text of the table, and no other id has one.
TEST(StringTable, EveryTextOfTheMenuHelpAndTheButtons) {
  const struct {
    UINT id;
    const char *text;
  } texts[] = {
      {1, "Read index file into memory"},
      {2, "Write index file to disk"},
      {5, "Size of index file in memory"},
      {6, "Clear memory"},
      {7, "Bubble toggle"},
      {8, "Exit/Quit/Alt+F4"},
      {10, "URL Address toggle"},
      {11, "Email Address toggle"},
      {12, "Input new URL Site or Email Address"},
      {13, "Send URL or Email address to Clipboard"},
      {14, "Receive URL or Email address from Clipboard"},
      {20, "Free Space on a drive or disk"},
      {21, "Copy file(s)"},
      {22, "Kill File(s)"},
      {23, "Rename a file"},
      {24, "Create a new folder"},
      {25, "Directory [change program focus]"},
      {30, "Help on Contents"},
      {31, "Help on Help"},
      {32, "About - the Credit Box"},
      {33, "DOS Command Line"},
      {34, "Load any file (ASCII)"},
      {200, "View an index file"},
      {201, "View an individual item"},
      {210, "Sort on Name"},
      {211, "Sort on Address"},
      {220, "Modify - search on Name"},
      {221, "Modify - search on Address"},
      {230, "Print an index file"},
      {231, "Print an individual item"},
      {240, "Search on Name"},
      {241, "Search on Address"},
      {242, "Search on What?"},
      {799, "Email"},
      {800, "URL"},
      {801, "Read"},
      {802, "Write"},
      {803, "View"},
      {804, "Print"},
      {805, "Size"},
      {806, "Clear"},
      {807, "Input"},
      {808, "Modify"},
      {809, "Find"},
      {810, "Sort"},
      {811, "Utils"},
      {812, "About"},
      {813, "DOS"},
      {814, "to Clipboard"},
      {815, "from Clipboard"},
      {816, "Help"},
      {817, "ASCII"},
      {818, "Exit"},
  };
  std::set<UINT> withText;
  for (const auto &t : texts) {
    // A size of 200 is well above the longest text, so nothing is cut and the whole text is
    // compared.
    EXPECT_EQ(loadString(t.id, 200), t.text) << "id " << t.id;
    withText.insert(t.id);
  }
  // Any other id up to 2000 must load as empty, so a string added to the table has to be added to
  // texts as well.
  for (UINT id = 0; id <= 2000; ++id) {
    if (withText.count(id) == 0) {
      EXPECT_EQ(loadString(id, 200), "") << "id " << id;
    }
  }
}

TEST(StringTable, NoRoomWritesNothing) {
  char buffer[4] = {'a', 'b', 'c', 'd'};
  // With a size of zero or below there is no room even for the NUL, so the buffer must stay
  // untouched; otherwise an empty result would still write one byte.
  EXPECT_EQ(LoadString(1, buffer, 0), 0);
  EXPECT_EQ(LoadString(1, buffer, -5), 0);
  // The length is given because these four bytes have no NUL after them.
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_EQ(LoadString(1, nullptr, 10), 0);
}

TEST(StringTable, EveryToolbarButtonHasItsText) {
  // The bubble asks for the button's command id - 100 (900..918).
  for (UINT id = 799; id <= 818; ++id) EXPECT_NE(loadString(id, 20), "") << "id " << id;
}

TEST(Menu1, EveryCommandHasAHelpTextThatFitsTheHighlightBuffer) {
  for (int i = 0; i < MENU_1.count; ++i) {
    const MenuTemplateItem &item = MENU_1.items[i];
    // Separators and popup titles have no command and so no help text.
    if (item.id == 0) continue;
    const std::string text = loadString(item.id, 200);
    EXPECT_NE(text, "") << item.text;
    // 47 characters and the NUL fill a buffer of 48. The text is loaded with room for 200, so one
    // that is too long shows its real length here and is not cut to fit.
    EXPECT_LE(text.size(), 47u) << item.text;
  }
}

TEST(Menu1, Structure) {
  std::vector<std::string> bar;
  std::set<UINT> checked;
  // A multiset, so that a command on two popups is counted twice.
  std::multiset<UINT> ids;
  for (int i = 0; i < MENU_1.count; ++i) {
    const MenuTemplateItem &item = MENU_1.items[i];
    ASSERT_NE(item.text, nullptr);
    // The first row must be at level 0, and a later row may go at most one level deeper than the
    // row before it; a jump from 0 to 2 would leave a row without a parent. Going back up by
    // several levels is allowed.
    const int deepest = i == 0 ? 0 : MENU_1.items[i - 1].level + 1;
    EXPECT_LE(item.level, deepest) << "row " << i;
    if (item.level == 0) bar.push_back(item.text);
    if (item.flags & MF_CHECKED) checked.insert(item.id);
    if (item.id != 0) ids.insert(item.id);
    // A row has children when the next row is deeper. The popup flag must agree both ways: a popup
    // without rows fails, and so does a plain command with rows below it.
    const bool hasChildren = i + 1 < MENU_1.count && MENU_1.items[i + 1].level > item.level;
    EXPECT_EQ((item.flags & MF_POPUP) != 0, hasChildren) << "row " << i;
    EXPECT_EQ((item.flags & MF_HELP) != 0, std::string(item.text) == "&Help") << "row " << i;
    if (isSeparator(item)) {
      EXPECT_EQ(item.flags, 0u) << "row " << i;
    }
  }
  EXPECT_EQ(bar, (std::vector<std::string>{"&File", "&Data", "<&U>tilities", "&Help"}));
  // The three toggles, Bubble, URL Address and Email Address, are the only rows that start
  // checked.
  EXPECT_EQ(checked, (std::set<UINT>{7, 10, 11}));
  // Quit is on two popups; every other command appears once.
  for (UINT id : ids) EXPECT_EQ(ids.count(id), id == 8 ? 2u : 1u) << "id " << id;
  // 33 different commands, with Quit counted twice. A new command changes this number.
  EXPECT_EQ(ids.size(), 34u);
}

TEST(Menu1, NestedPopupsHoldTheirCommands) {
  struct Case {
    const char *popup;
    std::vector<UINT> ids;
  } cases[] = {{"<&V>iew", {200, 201}},
               {"<&P>rint", {230, 231}},
               {"<&M>odify", {220, 221}},
               {"<&F>ind", {240, 241, 242}},
               {"<&S>ort", {210, 211}}};
  for (const Case &c : cases) {
    std::vector<UINT> found;
    for (int i = 0; i < MENU_1.count; ++i) {
      if (std::string(MENU_1.items[i].text) != c.popup) continue;
      EXPECT_EQ(MENU_1.items[i].level, 1);
      // A popup's commands are the level 2 rows directly after it; the first row at another level
      // ends them.
      for (int j = i + 1; j < MENU_1.count && MENU_1.items[j].level == 2; ++j) {
        found.push_back(MENU_1.items[j].id);
      }
    }
    // The order counts too. A popup that is missing leaves found empty, and one that appears twice
    // adds its commands twice, so both fail.
    EXPECT_EQ(found, c.ids) << c.popup;
  }
}

}  // namespace
