// What a screen reader reads of the layer's own parts, through Qt's
// accessibility interfaces: the toolbar's picture buttons by the program's
// names, the dialog fields by the labels beside them, picture buttons named
// by the program, and the status strip drawn on the canvas as a status bar
// of texts whose changes are announced.
#include "platform/accessible.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "dlgpack/dlgpack.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/toolbar.h"
#include "platform/window.h"
#include "platform_helpers.h"
#include "screen/toolbar.h"

namespace {

using gui_test::drainQueue;

// What was announced to a screen reader, as "kind text" lines.
std::vector<std::string> spoken() {
  std::vector<std::string> out;
  for (const platform::TraceEvent& e : platform::traceEvents()) {
    // The size test keeps both indexes in range: the first field is the kind of announcement, the
    // second its text, giving lines such as "alert No WEB data in Memory!".
    if (e.kind == "spoken" && e.fields.size() == 2) out.push_back(e.fields[0] + " " + e.fields[1]);
  }
  return out;
}

// Gives each test an exposed main window of its own. The seams, messages and windows belong to the
// platform layer and not to the fixture, so they are reset around each test.
class AccessibleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::detail::resetMessages();
    window = createMainWindow("Accessible test", 0, 0, 640, 400);
    // Positions on the screen are compared later, so the window has to be up first. A failure here
    // skips the test's body, but TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(window)));
  }
  void TearDown() override {
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
  }
  // Qt keeps these interfaces in a cache of its own, so callers must not delete them.
  static QAccessibleInterface* of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
  QAccessibleInterface* client() { return of(platform::detail::clientWidget(window)); }
  // The client area's child of this role, or nullptr.
  QAccessibleInterface* childWithRole(QAccessibleInterface* parent, QAccessible::Role role) {
    // The first match wins, and a child without an interface is passed over.
    for (int i = 0; i < parent->childCount(); ++i) {
      if (parent->child(i) && parent->child(i)->role() == role) return parent->child(i);
    }
    return nullptr;
  }

  HWND window = nullptr;
};

TEST_F(AccessibleTest, ToolbarButtonsReadTheProgramsNamesAtEachReadingAndPress) {
  HBITMAP strip = LoadBitmap("BITMAP_1");
  ASSERT_NE(strip, nullptr);
  // One separator and two buttons. Only the buttons have commands, 900 and 918, by which the test
  // finds them again.
  const std::vector<TBBUTTON> table = {
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
      {0, 900, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {18, 918, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 1},
  };
  HWND bar = CreateToolbarEx(window, 0, 999, 24, nullptr, strip, table.data(),
                             static_cast<int>(table.size()), 0, 0, 24, 24, 12);
  ASSERT_NE(bar, nullptr);
  std::string kind = "URL";
  // The callback holds kind by reference, so the later assignment to it shows in the next reading
  // without a second call here.
  setToolbarDescriptions(bar, [&kind](int command) {
    return command == 900 ? ButtonDescription{kind, kind + " toggle"}
                          : ButtonDescription{"Exit", "Leave"};
  });
  // Messages from building the bar are dropped, so that the drain after the press sees only what
  // followed.
  drainQueue();
  QToolButton* first = nullptr;
  QToolButton* last = nullptr;
  // The buttons are found by their command property. A button without it would read as 0 and match
  // neither.
  for (auto* b : platform::detail::widgetOf(bar)->findChildren<QToolButton*>()) {
    if (b->property("linkdexCommand").toInt() == 900) first = b;
    if (b->property("linkdexCommand").toInt() == 918) last = b;
  }
  ASSERT_TRUE(first && last);

  QAccessibleInterface* button = of(first);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->role(), QAccessible::Button);
  EXPECT_EQ(button->text(QAccessible::Name), "URL");
  EXPECT_EQ(button->text(QAccessible::Description), "URL toggle");
  EXPECT_EQ(of(last)->text(QAccessible::Name), "Exit");
  // Only the variable changes, and the interface fetched earlier has to give the new name: names
  // are asked for at each reading and not stored.
  kind = "Email";
  EXPECT_EQ(button->text(QAccessible::Name), "Email") << "the name follows the program's state";

  ASSERT_NE(button->actionInterface(), nullptr);
  // The press goes through the action interface, as a screen reader would do it, with no mouse
  // event from the test.
  button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  bool pressed = false;
  // The whole queue is searched, because other messages such as paints may stand beside the
  // command.
  for (const MSG& m : drainQueue()) pressed |= m.message == WM_COMMAND && m.wParam == 900;
  EXPECT_TRUE(pressed) << "a reader's press is a click";
}

TEST_F(AccessibleTest, FieldsAreNamedByTheLabelOnTheirLeftWithTheirLimit) {
  const UINT child = WS_CHILD | WS_VISIBLE;
  // Labels and fields pair up by position. Label 1001 covers y 44 to 60 and field 1004 covers y 42
  // to 60, so they share a row. Field 1006 starts at y 140, below the last label, which ends at
  // 90, and so has none.
  const ControlDef controls[] = {
      {1000, ControlKind::Static, "Item #3", 10, 5, 160, 16, child},
      {1001, ControlKind::Static, "Name:", 10, 44, 72, 16, child},
      {1002, ControlKind::Static, "&Address: ", 10, 74, 72, 16, child},
      {1004, ControlKind::Edit, "", 88, 42, 248, 18, child | WS_BORDER | WS_TABSTOP},
      {1005, ControlKind::Edit, "", 88, 72, 248, 18, child | WS_BORDER | WS_TABSTOP},
      {1006, ControlKind::Edit, "", 88, 140, 248, 18, child | WS_BORDER | WS_TABSTOP},
      {IDOK, ControlKind::Button, "", 20, 170, 60, 30, child | WS_TABSTOP},
      {1010, ControlKind::ImageButton, "", 100, 170, 60, 30, child | WS_TABSTOP},
  };
  HWND dialog = createDialogWindow("Entry", 50, 50, 360, 220, WS_POPUP | WS_CAPTION, 0, nullptr,
                                   RGB(192, 192, 192), controls);
  ASSERT_NE(dialog, nullptr);
  // The limit set here is what the field's description reports further down, as "At most 60
  // characters".
  SendMessage(GetDlgItem(dialog, 1004), EM_LIMITTEXT, 60, 0);
  auto item = [dialog](int id) { return of(platform::detail::widgetOf(GetDlgItem(dialog, id))); };

  struct Case {
    int id;
    QAccessible::Role role;
    const char* name;
  };
  // The label "&Address: " shows two steps of trimming. Read as a static it loses only the
  // mnemonic mark and gives "Address: ", while the field it names also drops the colon and the
  // space and gives "Address".
  const Case cases[] = {
      {1000, QAccessible::StaticText, "Item #3"}, {1002, QAccessible::StaticText, "Address: "},
      {1004, QAccessible::EditableText, "Name"},  {1005, QAccessible::EditableText, "Address"},
      {1006, QAccessible::EditableText, ""},  // no label on its row
      {IDOK, QAccessible::Button, "OK"},      // the standard caption of its id
  };
  for (const Case& c : cases) {
    QAccessibleInterface* iface = item(c.id);
    ASSERT_NE(iface, nullptr) << c.id;
    EXPECT_EQ(iface->role(), c.role) << c.id;
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.id;
  }
  EXPECT_EQ(item(1004)->text(QAccessible::Description), "At most 60 characters");
  QAccessibleInterface* box = of(platform::detail::widgetOf(dialog));
  EXPECT_EQ(box->role(), QAccessible::Dialog);
  EXPECT_EQ(box->text(QAccessible::Name), "Entry");
  EXPECT_EQ(of(platform::detail::mainWidget())->role(), QAccessible::Window);

  // An image button has neither a caption nor a standard text of its id, so its name stays empty
  // until setAccessibleText gives it one.
  EXPECT_EQ(item(1010)->text(QAccessible::Name), "") << "a bare picture says nothing";
  setAccessibleText(GetDlgItem(dialog, 1010), "EXIT", "Leave the items");
  EXPECT_EQ(item(1010)->text(QAccessible::Name), "EXIT");
  EXPECT_EQ(item(1010)->text(QAccessible::Description), "Leave the items");
  DestroyWindow(dialog);
}

TEST_F(AccessibleTest, StatusPanelsReadAsTextsAndAnnounceTheirChanges) {
  // The right and bottom edges of a RECT lie outside it, so the first panel is 440 wide and 400 -
  // 381 = 19 high.
  const StatusPanel panels[] = {
      {"Message line", RECT{0, 381, 440, 400}},
      {"Date", RECT{440, 381, 560, 400}},
      {"Time", RECT{560, 381, 640, 400}},
  };
  describeStatusPanels(window, panels);
  // The strip is looked up by role, because its index depends on how many other children the
  // client area has.
  QAccessibleInterface* strip = childWithRole(client(), QAccessible::StatusBar);
  ASSERT_NE(strip, nullptr) << "the canvas has the strip as a child of its own";
  ASSERT_EQ(strip->childCount(), 3);
  EXPECT_EQ(strip->parent(), client());
  // The strip is drawn and has no widget, so it is counted after the client area's other children.
  // The index it reports has to agree with that place.
  EXPECT_EQ(client()->indexOfChild(strip), client()->childCount() - 1);
  QAccessibleInterface* message = strip->child(0);
  EXPECT_EQ(message->role(), QAccessible::StaticText);
  EXPECT_EQ(message->text(QAccessible::Description), "Message line");
  EXPECT_EQ(strip->child(2)->text(QAccessible::Description), "Time");
  EXPECT_EQ(strip->indexOfChild(strip->child(1)), 1);
  const QPoint corner = platform::detail::clientWidget(window)->mapToGlobal(QPoint(0, 0));
  // Accessible rectangles are in screen coordinates, while the panels were given in client
  // coordinates. The client area's corner on the screen makes up the difference.
  EXPECT_EQ(message->rect(), QRect(corner + QPoint(0, 381), QSize(440, 19)));
  // Client point (600, 390) lies in x 560 to 640 and y 381 to 400, which is the third panel.
  EXPECT_EQ(strip->childAt(corner.x() + 600, corner.y() + 390), strip->child(2));

  // From here on the trace holds only what the calls below announce.
  platform::clearTrace();
  setStatusPanelText(window, 0, "Kept unheard", Announce::Politely);
  EXPECT_TRUE(spoken().empty()) << "no reader, nothing announced";
  EXPECT_EQ(message->text(QAccessible::Name), "Kept unheard") << "but the text is kept";

  // Announcements are made only while a reader is present, and this seam stands in for one.
  platform::seams().screenReader = true;
  setStatusPanelText(window, 0, "WEB.IDX contains 12 items!", Announce::Politely);
  // The same text again changes nothing on the panel, so it adds no second line.
  setStatusPanelText(window, 0, "WEB.IDX contains 12 items!", Announce::Politely);
  setStatusPanelText(window, 0, "No WEB data in Memory!", Announce::Alert);
  // A quiet change replaces the text without a word, here with an empty one. The last checks read
  // both quiet texts back.
  setStatusPanelText(window, 0, "", Announce::Quietly);
  setStatusPanelText(window, 2, "12:00:01", Announce::Quietly);
  // Index 7 is past the three panels: the call has to do nothing, even as an alert.
  setStatusPanelText(window, 7, "no such panel", Announce::Alert);
  platform::resetSeams();
  const std::vector<std::string> expected = {"name WEB.IDX contains 12 items!",
                                             "alert No WEB data in Memory!"};
  EXPECT_EQ(spoken(), expected) << "a text shown again while it stands is not said twice";
  EXPECT_EQ(strip->child(2)->text(QAccessible::Name), "12:00:01");
  EXPECT_EQ(message->text(QAccessible::Name), "");
}

// The program's names for its toolbar: the bubble texts and the menu help of
// each button's command, the first by the kind in memory.
TEST(ToolbarNames, ButtonsAreNamedByBubbleTextAndDescribedByMenuHelp) {
  struct Case {
    IndexKind kind;
    int command;
    const char* name;
    const char* help;
  };
  // Command 900 is listed under both kinds because its texts follow the kind in memory. The help
  // of 903 joins two menu entries with a semicolon.
  const Case cases[] = {
      {IndexKind::Web, 900, "URL", "URL Address toggle"},
      {IndexKind::Email, 900, "Email", "Email Address toggle"},
      {IndexKind::Email, 901, "Read", "Read index file into memory"},
      {IndexKind::Web, 903, "View", "View an index file; View an individual item"},
      {IndexKind::Web, 914, "to Clipboard", "Send URL or Email address to Clipboard"},
      {IndexKind::Web, 918, "Exit", "Exit/Quit/Alt+F4"},
  };
  // The store is shared with the other tests in the process, so its kind is put back afterwards.
  // The checks in the loop do not stop the test, so the line that restores it is reached even when
  // one fails.
  const IndexKind before = store.currentKind;
  for (const Case& c : cases) {
    store.currentKind = c.kind;
    EXPECT_EQ(toolbarButtonText(c.command), c.name) << c.command;
    EXPECT_EQ(toolbarButtonHelp(c.command), c.help) << c.command;
  }
  store.currentKind = before;
  // No button may be left without a text, including those the table above does not list.
  for (int command = FIRST_BUTTON_ID; command < FIRST_BUTTON_ID + BUTTON_COUNT; ++command) {
    EXPECT_FALSE(toolbarButtonText(command).empty()) << command;
    EXPECT_FALSE(toolbarButtonHelp(command).empty()) << command;
  }
  // A find result of 0 means that the help begins with these words, not just that it contains
  // them.
  EXPECT_EQ(toolbarButtonHelp(911).find("Free Space"), 0U) << "Utils names all six utilities";
  EXPECT_NE(toolbarButtonHelp(911).find("Directory"), std::string::npos);
}

// Every control a reader can reach in the utilities' dialogs says what it is.
void expectEveryControlNamed(QAccessibleInterface* node, int depth = 0) {
  // The depth limit bounds the walk, and a child without an interface ends its branch.
  if (!node || depth > 12) return;
  // Only these roles must have a name. Others, such as labels and containers, are just walked
  // through.
  static const QAccessible::Role named[] = {QAccessible::EditableText, QAccessible::List,
                                            QAccessible::Tree,         QAccessible::Table,
                                            QAccessible::Button,       QAccessible::CheckBox};
  const QAccessible::State state = node->state();
  // A control counts only if it can take the focus and is not invisible. Its children are visited
  // either way.
  if (state.focusable && !state.invisible &&
      std::find(std::begin(named), std::end(named), node->role()) != std::end(named)) {
    EXPECT_FALSE(node->text(QAccessible::Name).isEmpty())
        << "a role " << node->role() << " control without a name";
  }
  for (int i = 0; i < node->childCount(); ++i) expectEveryControlNamed(node->child(i), depth + 1);
}

TEST_F(AccessibleTest, TheUtilitiesDialogsNameEveryControl) {
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  // The first opener captures both strings by reference, so they are declared outside the table
  // and live through the loop.
  std::string buffer, drive;
  const Case cases[] = {
      {platform::names::FREE, [&] { FREE(buffer, 1024, 60, drive, -1); }},
      {platform::names::MAKE, [] { MAKE("/nonexistent-folder-for-a-test/", 1024, 60); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The driver has to exist before the dialog opens, because the opening call returns only once
    // the dialog is closed. It checks the dialog of that name and then rejects it, which lets the
    // call return.
    gui_test::ModalDriver driver(gui_test::modalNamed(c.name), [](QWidget* dialog) {
      expectEveryControlNamed(QAccessible::queryAccessibleInterface(dialog));
      qobject_cast<QDialog*>(dialog)->reject();
    });
    c.open();
    // Without this, a dialog that never came up would pass with nothing checked.
    EXPECT_TRUE(driver.acted());
    EXPECT_FALSE(driver.timedOut());
  }
}

}  // namespace
