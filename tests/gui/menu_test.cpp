// The menu bar and the choice pop-ups on real Qt menus: commands reach the
// queue, marks stay as the program set them, highlights reach the hook.
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform_helpers.h"

namespace {

// The first number is the depth: 0 is a title on the bar, 1 an entry of the popup above it, 2 an
// entry of a popup at depth 1, so View holds 200 and 201. An empty text with id 0 makes a
// separator. The tests depend on these ids and marks; the one for repeated ids needs 8 under both
// File and Help.
const MenuTemplateItem ROWS[] = {
    {0, "&File", 0, MF_POPUP},
    {1, "<&R>ead", 1, 0},
    {1, "<&V>iew", 0, MF_POPUP},
    {2, "Inde&X", 200, 0},
    {2, "&Item", 201, 0},
    {1, "", 0, 0},
    {1, "<&B>ubble On", 7, MF_CHECKED},
    {1, "<&Q>uit", 8, 0},
    {0, "&Data", 0, MF_POPUP},
    {1, "<&U>rl Site", 10, MF_CHECKED},
    {1, "<&E>mail Address", 11, MF_CHECKED},
    {1, "&To && From", 13, 0},
    {0, "&Help", 0, MF_POPUP | MF_HELP},
    {1, "<&C>ontents", 30, 0},
    {1, "", 0, 0},
    {1, "<&Q>uit", 8, 0},
};
const MenuTemplate TEMPLATE{ROWS, static_cast<int>(std::size(ROWS))};

struct Highlight {
  UINT message;
  WPARAM id;
};
// The hook is a plain function that captures nothing, so its records live at namespace scope.
// SetUp empties them, or one test would see another's.
std::vector<Highlight> highlights;
LRESULT recordHook(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_MENUSELECT) highlights.push_back({message, wParam});
  return 0;
}

// Takes the whole queue and drops all that is not a command. A second call therefore returns only
// what was queued since the first, which lets the tests check one click at a time.
std::vector<WPARAM> commandsQueued() {
  std::vector<WPARAM> ids;
  for (const MSG& msg : gui_test::takeQueued()) {
    if (msg.message == WM_COMMAND) ids.push_back(msg.wParam);
  }
  return ids;
}

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::clearAbort();
    platform::clearTrace();
    highlights.clear();
    window = createMainWindow("Menu test", 0, 0, 640, 400);
    menu = LoadMenu(TEMPLATE);
    SetMenu(window, menu);
    setMessageHook(recordHook);
    bar = platform::detail::widgetOf(window)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // Messages raised while the window and menu are set up are let through here, and the next line
    // throws them away, so a test counts only its own commands.
    QApplication::processEvents();
    commandsQueued();
  }
  void TearDown() override {
    setMessageHook(nullptr);
    DestroyMenu(menu);
    platform::detail::resetWindows();
    platform::detail::resetMessages();
  }

  // Finds a title by its exact text, ampersand included. Help sits in the corner button and not
  // among the bar's actions, so asking for it gives null.
  QAction* barPopup(const QString& title) {
    for (QAction* action : bar->actions()) {
      if (action->text() == title) return action;
    }
    return nullptr;
  }
  QAction* item(QMenu* popup, const QString& text) {
    for (QAction* action : popup->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  HWND window = nullptr;
  HMENU menu = nullptr;
  QMenuBar* bar = nullptr;
};

TEST_F(MenuBarTest, BarHoldsThePopupsInOrderWithHelpAtTheRightEnd) {
  QStringList titles;
  for (QAction* action : bar->actions()) titles << action->text();
  EXPECT_EQ(titles, QStringList({"&File", "&Data"}));

  auto* help = qobject_cast<QToolButton*>(bar->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->text(), "&Help");
  EXPECT_EQ(help->shortcut(), QKeySequence(Qt::ALT | Qt::Key_H));
  ASSERT_NE(help->menu(), nullptr);
  QStringList helpItems;
  for (QAction* action : help->menu()->actions()) helpItems << action->text();
  EXPECT_EQ(helpItems, QStringList({"<&C>ontents", "", "<&Q>uit"}));

  // Right-aligned: the button ends where the bar ends, clear of the popups.
  const QRect data = bar->actionGeometry(barPopup("&Data"));
  EXPECT_GE(help->geometry().left(), data.right());
  // A rectangle's right() is its last pixel, so 12 allows a small margin: on a bar 640 wide the
  // button must reach at least pixel 628, where the last one is 639.
  EXPECT_GE(help->geometry().right(), bar->width() - 12);

  QMenu* file = barPopup("&File")->menu();
  QStringList fileItems;
  for (QAction* action : file->actions())
    fileItems << (action->isSeparator() ? "-" : action->text());
  EXPECT_EQ(fileItems, QStringList({"<&R>ead", "<&V>iew", "-", "<&B>ubble On", "<&Q>uit"}));
  QMenu* view = item(file, "<&V>iew")->menu();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->actions().size(), 2);
}

TEST_F(MenuBarTest, MouseClickOnAnItemQueuesItsCommand) {
  QWidget* main = platform::detail::widgetOf(window);
  main->activateWindow();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(barPopup("&Data")).center());
  QMenu* data = barPopup("&Data")->menu();
  ASSERT_TRUE(QTest::qWaitFor([&] { return data->isVisible(); }, 20000));
  QAction* url = item(data, "<&U>rl Site");
  QTest::mouseClick(data, Qt::LeftButton, {}, data->actionGeometry(url).center());
  EXPECT_FALSE(data->isVisible());
  EXPECT_EQ(commandsQueued(), std::vector<WPARAM>({10}));
}

TEST_F(MenuBarTest, ClicksNeverChangeTheMarksTheProgramSet) {
  // Email Address starts checked in the table. Clearing it gives the cases an entry that was
  // marked and is not now, beside Read, which never was.
  CheckMenuItem(menu, 11, MF_BYCOMMAND | MF_UNCHECKED);
  struct Case {
    UINT id;
    const char* text;
    bool marked;
  };
  const Case cases[] = {{7, "<&B>ubble On", true},
                        {10, "<&U>rl Site", true},
                        {11, "<&E>mail Address", false},
                        {1, "<&R>ead", false}};
  QMenu* file = barPopup("&File")->menu();
  QMenu* data = barPopup("&Data")->menu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QAction* action = item(file, c.text) != nullptr ? item(file, c.text) : item(data, c.text);
    ASSERT_NE(action, nullptr);
    // Triggering a checkable Qt action flips its check by itself. Both the menu's record and the
    // action are compared afterwards, so a flip left in either one shows.
    action->trigger();
    EXPECT_EQ(isMenuItemChecked(menu, c.id), c.marked);
    EXPECT_EQ(action->isChecked(), c.marked);
    EXPECT_EQ(commandsQueued(), std::vector<WPARAM>({c.id}));
  }
  // The program moves the marks itself.
  CheckMenuItem(menu, 10, MF_BYCOMMAND | MF_UNCHECKED);
  CheckMenuItem(menu, 11, MF_BYCOMMAND | MF_CHECKED);
  EXPECT_FALSE(isMenuItemChecked(menu, 10));
  EXPECT_TRUE(isMenuItemChecked(menu, 11));
}

TEST_F(MenuBarTest, BothItemsOfARepeatedIdSendIt) {
  QMenu* file = barPopup("&File")->menu();
  auto* help = qobject_cast<QToolButton*>(bar->cornerWidget(Qt::TopRightCorner));
  item(file, "<&Q>uit")->trigger();
  item(help->menu(), "<&Q>uit")->trigger();
  EXPECT_EQ(commandsQueued(), std::vector<WPARAM>({8, 8}));
}

TEST_F(MenuBarTest, HighlightsReachTheHookAndClosingSendsZero) {
  QMenu* file = barPopup("&File")->menu();
  file->popup(QPoint(10, 30));
  ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 20000));
  // Opening the popup may already have highlighted something; only what follows counts.
  highlights.clear();
  item(file, "<&R>ead")->hover();
  item(file, "<&V>iew")->hover();
  item(item(file, "<&V>iew")->menu(), "&Item")->hover();
  file->hide();
  // Three hovers and one closing make four records: Read with 1, the View title, Item with 201,
  // then 0 as the popup hides.
  ASSERT_EQ(highlights.size(), 4u);
  EXPECT_EQ(highlights[0].id, 1u);
  // A popup title has no id of its own but must not look like a closing.
  EXPECT_NE(highlights[1].id, 0u);
  // 200 is the first entry inside View, which the highlight of the title must not be taken for.
  EXPECT_NE(highlights[1].id, 200u);
  EXPECT_EQ(highlights[2].id, 201u);
  EXPECT_EQ(highlights.back().id, 0u);
}

TEST_F(MenuBarTest, AltHOpensTheHelpPopup) {
  QWidget* main = platform::detail::widgetOf(window);
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QString opened;
  // Armed before the key press, so the popup is caught even if opening it blocks until it closes.
  gui_test::ModalDriver driver(gui_test::activePopup(), [&](QWidget* popup) {
    opened = static_cast<QMenu*>(popup)->title();
    QTest::keyClick(popup, Qt::Key_C);  // its access letter picks Contents
  });
  QTest::keyClick(main, Qt::Key_H, Qt::AltModifier);
  // 40 seconds is longer than the driver's own 30, so one of its two flags should be set before
  // this wait gives up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return driver.acted() || driver.timedOut(); }, 40000));
  EXPECT_FALSE(driver.timedOut());
  EXPECT_EQ(opened, "&Help");
  EXPECT_EQ(commandsQueued(), std::vector<WPARAM>({30}));
}

class ChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::clearAbort();
    platform::clearTrace();
  }
  void TearDown() override { platform::detail::resetWindows(); }
};

TEST_F(ChoiceTest, PickedLineOrDismissal) {
  struct Case {
    const char* name;
    std::function<void(QMenu*)> act;
    int expected;  // the picked line from 1, 0 for none
  };
  const Case cases[] = {
      {"click on the second line",
       [](QMenu* m) {
         QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(m->actions()[1]).center());
       },
       2},
      {"the title line is an ordinary line",
       [](QMenu* m) {
         QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(m->actions()[0]).center());
       },
       1},
      {"access letter", [](QMenu* m) { QTest::keyClick(m, Qt::Key_I); }, 3},
      {"Esc", [](QMenu* m) { QTest::keyClick(m, Qt::Key_Escape); }, 0},
      {"click elsewhere",
       [](QMenu* m) { QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(-50, -50)); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::clearTrace();
    HMENU menu = CreatePopupMenu();
    // Ids apart from the places: the answer is the id, the trace the place.
    AppendMenu(menu, MF_STRING, 101, "VIEW");
    AppendMenu(menu, MF_STRING, 102, "Inde&X");
    AppendMenu(menu, MF_STRING, 103, "&Item");
    QPoint shownAt;
    // TrackPopupMenu returns only once the popup is gone, so the driver must exist before the
    // call; its timer fires inside it. The position is read before the act, which closes the
    // popup.
    gui_test::ModalDriver driver(gui_test::activePopup(), [&](QWidget* popup) {
      shownAt = popup->geometry().topLeft();
      c.act(static_cast<QMenu*>(popup));
    });
    const int result = TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, 120, 90, nullptr);
    DestroyMenu(menu);
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(result, c.expected > 0 ? 100 + c.expected : 0);
    EXPECT_EQ(shownAt, QPoint(120, 90));
    ASSERT_EQ(platform::traceEvents().size(), 1u);
    EXPECT_EQ(platform::traceEvents()[0].kind, "choice");
    EXPECT_EQ(platform::traceEvents()[0].fields,
              std::vector<std::string>({"VIEW|Inde&X|&Item", std::to_string(c.expected)}));
  }
}

}  // namespace
