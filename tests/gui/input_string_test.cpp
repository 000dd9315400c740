// The string prompt on real widgets: preset, limit, refused characters,
// cancelling, placement and the trace.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "dlgpack/dlgpack.h"
#include "dlgpack_helpers.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

using dlgpack_test::ModalScript;
using dlgpack_test::traced;
using dlgpack_test::typeKeys;

// findChild searches the whole tree below w by object name, so the field is found however the
// dialog nests its layout.
QLineEdit* fieldOf(QWidget* w) { return w->findChild<QLineEdit*>(platform::names::INPUT_FIELD); }

// What one run of the prompt showed and gave back. All of it is held by value, so the tests can
// check it after the dialog has gone; buffer starts as the preset and is also where the prompt
// leaves its answer.
struct Prompted {
  std::string result, buffer;
  QRect frame;
  std::string title, hint, prompt, startText;
  bool focused = false, allSelected = false;
};

class InputStringTest : public ::testing::Test {
 protected:
  // The seams are reset before the desktop size is set, as a reset afterwards would undo it. The
  // width of 1024 is what puts the centre at 512 in the placement test.
  void SetUp() override {
    platform::clearTrace();
    platform::resetSeams();
    platform::seams().desktopWidth = 1024;
    platform::seams().desktopHeight = 768;
  }
  void TearDown() override { platform::resetSeams(); }

  // Runs the prompt with preset; act does what the user does in the field.
  Prompted prompt(const std::string& preset, int maxLength,
                  const std::function<void(QWidget*, QLineEdit*)>& act) {
    Prompted p;
    // One string serves both ways: INPUT_STRING reads the preset from it and writes the answer
    // over it, which is why cancelling is expected to leave it empty.
    p.buffer = preset;
    // The script is set up before the call because INPUT_STRING does not return until the dialog
    // is closed; the handler runs while it waits.
    ModalScript script({[&](QWidget* w) {
      if (w->objectName() != platform::names::INPUT_STRING) return false;
      QLineEdit* field = fieldOf(w);
      // Everything is read before act runs, since act closes the dialog.
      p.frame = w->frameGeometry();
      p.title = w->windowTitle().toStdString();
      p.hint = w->findChild<QLabel*>(platform::names::INPUT_HINT)->text().toStdString();
      p.prompt = w->findChild<QLabel*>(platform::names::INPUT_PROMPT)->text().toStdString();
      p.startText = field->text().toStdString();
      p.focused = QApplication::focusWidget() == field;
      // This also holds for an empty field, where both texts are empty, so it proves a selection
      // only when there is a preset.
      p.allSelected = field->selectedText() == field->text();
      act(w, field);
      return true;
    }});
    // The width asked for is 10 for each character of the prompt text (19), one more, and the
    // limit: a limit of 4 gives 240, one of 60 gives 800. The last argument, 100, is the top of
    // the window.
    p.result =
        INPUT_STRING("Find [Web Sites]", "(will find each match in order/not case sensitive)",
                     "Enter Name(*=ALL): ", p.buffer, static_cast<std::int16_t>(maxLength),
                     10 * (19 + 1 + maxLength), 100);
    // Without this check a prompt that never appeared would leave the fields of p at their
    // defaults and could pass a test that expects empty text.
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected().empty());
    return p;
  }
};

void pressReturn(QWidget*, QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }

TEST_F(InputStringTest, ShowsItsTextsWithThePresetSelectedAndReturnAcceptsIt) {
  const Prompted p = prompt("12", 4, pressReturn);
  EXPECT_EQ(p.title, "Find [Web Sites]");
  EXPECT_EQ(p.hint, "(will find each match in order/not case sensitive)");
  EXPECT_EQ(p.prompt, "Enter Name(*=ALL): ");
  EXPECT_EQ(p.startText, "12");
  EXPECT_TRUE(p.focused);
  EXPECT_TRUE(p.allSelected);
  EXPECT_EQ(p.result, "12");
  EXPECT_EQ(p.buffer, "12");
  // The whole list is compared, so a further line would fail too. The first line carries title,
  // hint, prompt text, preset and limit, parted by tabs.
  EXPECT_EQ(traced("input"),
            (std::vector<std::string>{
                "input\tshown\tFind [Web Sites]\t(will find each match in order/not case "
                "sensitive)\tEnter Name(*=ALL): \t12\t4",
                "input\tentered\t12"}));
}

TEST_F(InputStringTest, TypingReplacesThePresetUpToTheLimitAndRefusesWhat1252CannotHold) {
  struct Case {
    std::string preset;
    int limit;
    std::string typed;
    std::string entered;
  };
  // With preset "7" and limit 2, the 1 replaces the selected 7, the 2 fills the field, and 3, 4
  // and 5 find no room, which leaves "12".
  const Case cases[] = {
      {"", 60, "www", "www"},
      {"7", 2, "12345", "12"},
      {"", 60, "é€ÿ Œ", "é€ÿ Œ"},                      // all in Windows-1252
      {"", 60, "a\u0142b\u4e2dc\U0001F600d", "abcd"},  // ł, a CJK sign, an emoji: refused
      {"", 1, "\u0142\u0142x", "x"},                   // a refused key takes no place
      {"", 0, "abc", ""},
      {"too long for it", 3, "", "too"},  // the preset is cut to the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    platform::clearTrace();
    const Prompted p = prompt(c.preset, c.limit, [&](QWidget*, QLineEdit* field) {
      // The case that types nothing accepts the preset as the field cut it, so "too long for it"
      // comes back as "too".
      if (!c.typed.empty()) typeKeys(field, QString::fromStdString(c.typed));
      QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(p.result, c.entered);
    EXPECT_EQ(traced("input").back(), "input\tentered\t" + c.entered);
  }
}

// QLineEdit::insert stands in for a paste: it offers the whole text at once, where typing offers
// one character at a time. Only "ok" and "!" get in; if single characters were dropped instead,
// letters such as x and y would show up in the result.
TEST_F(InputStringTest, APasteWithARefusedOrControlCharacterIsRefusedWhole) {
  const Prompted p = prompt("", 60, [](QWidget*, QLineEdit* field) {
    field->insert(QString::fromUtf8("ok"));
    field->insert(QString::fromUtf8("x\u0142y"));
    field->insert(QStringLiteral("tab\there"));
    field->insert(QString::fromUtf8("!"));
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_EQ(p.result, "ok!");
}

TEST_F(InputStringTest, EscAndTheCloseBoxCancelWithEmptyText) {
  for (const bool byCloseBox : {false, true}) {
    SCOPED_TRACE(byCloseBox ? "close box" : "Esc");
    platform::clearTrace();
    const Prompted p = prompt("5", 2, [&](QWidget* w, QLineEdit* field) {
      // A digit is typed first, so that cancelling has both the preset and new input to throw
      // away.
      typeKeys(field, "9");
      if (byCloseBox) {
        w->close();
      } else {
        QTest::keyClick(field, Qt::Key_Escape);
      }
    });
    EXPECT_EQ(p.result, "");
    EXPECT_EQ(p.buffer, "");
    // Accepting an empty field gives the same empty result, so only the trace tells a cancel from
    // an entry.
    EXPECT_EQ(traced("input").back(), "input\tcancelled");
  }
}

TEST_F(InputStringTest, OkAndCancelButtons) {
  const Prompted ok = prompt("3", 1, [](QWidget* w, QLineEdit*) {
    w->findChild<QAbstractButton*>(platform::names::OK_BUTTON)->click();
  });
  EXPECT_EQ(ok.result, "3");
  const Prompted cancel = prompt("3", 1, [](QWidget* w, QLineEdit*) {
    w->findChild<QAbstractButton*>(platform::names::CANCEL_BUTTON)->click();
  });
  EXPECT_EQ(cancel.result, "");
}

TEST_F(InputStringTest, AtTheGivenHeightCentredOnTheMainWindowAsWideAsTheHint) {
  const Prompted alone = prompt("", 60, pressReturn);
  EXPECT_EQ(alone.frame.top(), 100);
  // QRect::center rounds to whole pixels, hence the tolerance.
  EXPECT_NEAR(alone.frame.center().x(), 512, 2);  // no main window: the desktop
  EXPECT_GE(alone.frame.width(), 800);

  // This window's centre lies near 290, far enough from 512 to tell centring on it from centring
  // on the desktop.
  HWND main = createMainWindow("LinkDex v3.3", 40, 30, 500, 400);
  const RECT client = GetClientRect(main);
  // The client area's corner in screen coordinates leaves the window's border and title bar out of
  // the sum.
  const POINT corner = ClientToScreen(main, POINT{0, 0});
  const Prompted over = prompt("", 2, pressReturn);
  DestroyWindow(main);
  EXPECT_EQ(over.frame.top(), 100);
  EXPECT_NEAR(over.frame.center().x(), corner.x + (client.right - client.left) / 2, 2);
  // Only a lower bound, 220 here: the hint is longer than the prompt text and may need more room
  // than was asked for.
  EXPECT_GE(over.frame.width(), 10 * (19 + 1 + 2));
  EXPECT_LT(over.frame.width(), alone.frame.width());
}

}  // namespace
