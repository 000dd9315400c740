// The main window and the queue on real Qt widgets: key presses, the close
// box, clicks and exposure arrive as the program's messages; paints and
// timers are coalesced and wait behind input; waits keep windows painting.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QExposeEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform_helpers.h"

namespace {

using gui_test::drainQueue;

int countOf(const std::vector<MSG>& messages, UINT message) {
  int n = 0;
  for (const MSG& m : messages) n += m.message == message ? 1 : 0;
  return n;
}

// Everything but paints, which exposure may add at any time.
std::vector<MSG> inputQueued() {
  // Draining empties the whole queue, so the paints skipped here are gone afterwards. A test that
  // counts paints has to call drainQueue itself.
  std::vector<MSG> input;
  for (const MSG& m : drainQueue()) {
    if (m.message != WM_PAINT) input.push_back(m);
  }
  return input;
}

// Gives each test a newly made 640 by 400 window, reached three ways: the handle the program uses,
// the Qt widget behind it, and the child widget that is its client area. The tests act on the Qt
// side and check what comes out on the message side, or the reverse.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Seams, trace and queue are reset before the window is made, so the queue then holds only
    // what creation itself put there. ShowingTheWindowQueuesOnePaint depends on that. A failed
    // ASSERT in here skips the test body, but TearDown still runs.
    platform::resetSeams();
    platform::clearAbort();
    platform::clearTrace();
    platform::detail::resetMessages();
    window = createMainWindow("Window test", 0, 0, 640, 400);
    widget = platform::detail::widgetOf(window);
    ASSERT_NE(widget, nullptr);
    // Waits for the window system to show the window, so that the first exposure is over before a
    // test begins.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    client = widget->findChild<QWidget*>("clientArea");
    ASSERT_NE(client, nullptr);
  }
  void TearDown() override {
    // The windows go first, so that anything queued while they are taken down is dropped by the
    // message reset after them.
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
    platform::resetSeams();
    platform::clearTrace();
  }

  HWND window = nullptr;
  QWidget* widget = nullptr;
  QWidget* client = nullptr;
};

TEST_F(MainWindowTest, KeyPressesArriveAsAnsiCharacters) {
  using Press = std::function<void(QWidget*)>;
  // The returned press captures key and modifiers by value, because it runs later, from the table,
  // when these parameters no longer exist.
  auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) -> Press {
    return [=](QWidget* w) { QTest::keyClick(w, k, mods); };
  };
  auto typed = [](char c) -> Press { return [=](QWidget* w) { QTest::keyClick(w, c); }; };
  // Sends the text separately from the key code, so a case can pair a key with any one UTF-16
  // unit, even Key_unknown with 0x4E2D.
  auto withText = [](Qt::Key k, char16_t unit) -> Press {
    return [=](QWidget* w) {
      QTest::sendKeyEvent(QTest::Click, w, k, QString(QChar(unit)), Qt::NoModifier);
    };
  };
  struct Case {
    const char* name;
    Press press;
    std::optional<MSG> expected;  // nothing when the press gives no message
  };
  // The null window is only a filler: the loop checks hwnd against the fixture's window, and
  // compares just message and wParam with the case.
  auto ch = [](WPARAM code) { return std::optional<MSG>(MSG{nullptr, WM_CHAR, code, 0}); };
  // The expected codes are Windows-1252 bytes: U+00C8 arrives as 200. Control with a letter gives
  // the letter's place in the alphabet, so Ctrl+A is 1 and Ctrl+N is 14. Alt+F4 arrives as a close
  // request instead of a character, and a character without a byte in the code page gives no
  // message at all.
  const Case cases[] = {
      {"z", typed('z'), ch(122)},
      {"Z", typed('Z'), ch(90)},
      {"E grave", withText(Qt::Key_Egrave, 0x00C8), ch(200)},
      {"E acute", withText(Qt::Key_Eacute, 0x00C9), ch(201)},
      {"Backspace", key(Qt::Key_Backspace), ch(8)},
      {"Tab", key(Qt::Key_Tab), ch(9)},
      {"Return", key(Qt::Key_Return), ch(13)},
      {"Enter", key(Qt::Key_Enter, Qt::KeypadModifier), ch(13)},
      {"Esc", key(Qt::Key_Escape), ch(27)},
      {"Ctrl+A", key(Qt::Key_A, Qt::ControlModifier), ch(1)},
      {"Ctrl+N", key(Qt::Key_N, Qt::ControlModifier), ch(14)},
      {"Alt+F4", key(Qt::Key_F4, Qt::AltModifier), MSG{nullptr, WM_CLOSE, 0, 0}},
      {"Shift alone", key(Qt::Key_Shift), std::nullopt},
      {"outside Windows-1252", withText(Qt::Key_unknown, 0x4E2D), std::nullopt},
  };
  drainQueue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press(widget);
    // This also empties the queue for the next case, so a stray message is blamed on the press
    // that caused it.
    const std::vector<MSG> got = inputQueued();
    if (!c.expected) {
      // The text after the check is evaluated only when the check fails, so front() is never
      // called on an empty vector.
      EXPECT_TRUE(got.empty()) << "first message " << got.front().message;
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, window);
    EXPECT_EQ(got[0].message, c.expected->message);
    EXPECT_EQ(got[0].wParam, c.expected->wParam);
  }
}

TEST_F(MainWindowTest, TypedTextArrivesInOrder) {
  drainQueue();
  QTest::keyClicks(widget, "Hi 7!");
  std::vector<WPARAM> codes;
  for (const MSG& m : inputQueued()) {
    EXPECT_EQ(m.message, WM_CHAR);
    codes.push_back(m.wParam);
  }
  // Comparing whole vectors checks number, order and codes at once: five characters, five
  // messages.
  EXPECT_EQ(codes, (std::vector<WPARAM>{'H', 'i', ' ', '7', '!'}));
}

TEST_F(MainWindowTest, CloseBoxAsksAndTheWindowStays) {
  drainQueue();
  // close() returns false because the widget refuses the close event. The request becomes a
  // WM_CLOSE, and the decision is left to whoever reads the queue.
  EXPECT_FALSE(widget->close());
  const std::vector<MSG> got = inputQueued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_CLOSE);
  EXPECT_EQ(got[0].hwnd, window);
  // Runs the events still pending, so that a hide merely put off to the event loop would be
  // noticed by the checks below.
  QApplication::processEvents();
  EXPECT_EQ(mainWindowHandle(), window);
  EXPECT_TRUE(widget->isVisible());
}

TEST_F(MainWindowTest, RightClickOnTheClientAreaArrivesOnce) {
  drainQueue();
  QTest::mouseClick(client, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
  // The left click must add nothing: the single message expected below is the right click's.
  QTest::mouseClick(client, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
  const std::vector<MSG> got = inputQueued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_RBUTTONDOWN);
  EXPECT_EQ(got[0].hwnd, window);
  // The position is in client coordinates, y in the high word and x in the low one: 40 * 65536 +
  // 30 = 2621470.
  EXPECT_EQ(got[0].lParam, (40 << 16) | 30);
}

TEST_F(MainWindowTest, ShowingTheWindowQueuesOnePaint) {
  // Creation resized and exposed the window: one paint for all of it.
  const std::vector<MSG> got = drainQueue();
  EXPECT_EQ(countOf(got, WM_PAINT), 1);
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(MainWindowTest, DrawingReachesTheScreenWithoutQueueingAPaint) {
  drainQueue();
  HDC dc = GetDC(window);
  // This pixel lies clear of the line, the rectangle and the text drawn below, so it must still be
  // red when the client area is grabbed.
  SetPixel(dc, 5, 5, RGB(255, 0, 0));
  selectPen(dc, Pen{PS_SOLID, 1, RGB(0, 0, 255)});
  MoveTo(dc, 10, 10);
  LineTo(dc, 50, 10);
  Rectangle(dc, 20, 20, 60, 40);
  DrawText(dc, "drawn", RECT{0, 60, 200, 80}, DT_SINGLELINE);
  QTest::qWait(50);
  // Were drawing to queue a WM_PAINT, a program that draws in answer to WM_PAINT would keep itself
  // painting without end.
  EXPECT_EQ(countOf(drainQueue(), WM_PAINT), 0);
  EXPECT_EQ(client->grab().toImage().pixel(5, 5), qRgb(255, 0, 0));
}

TEST_F(MainWindowTest, SeveralExposuresGiveOnePaintUntilItIsTaken) {
  drainQueue();
  QWindow* handle = widget->windowHandle();
  const QRegion all(QRect(QPoint(0, 0), widget->size()));
  for (int i = 0; i < 3; ++i) {
    QExposeEvent expose(all);
    // sendEvent delivers at once, so all three exposures are handled before the queue is read.
    QCoreApplication::sendEvent(handle, &expose);
  }
  widget->resize(600, 380);
  std::vector<MSG> got = drainQueue();
  EXPECT_EQ(countOf(got, WM_PAINT), 1);
  // Once taken, the next exposure queues a paint again.
  QExposeEvent again(all);
  QCoreApplication::sendEvent(handle, &again);
  got = drainQueue();
  EXPECT_EQ(countOf(got, WM_PAINT), 1);
}

TEST_F(MainWindowTest, PaintsAndTimersWaitBehindPostedMessages) {
  drainQueue();
  // Posted in exactly the reverse of the order expected, so a plain first-in, first-out queue
  // would fail.
  PostMessage(window, WM_TIMER, 1, 0);
  PostMessage(window, WM_PAINT, 0, 0);
  PostMessage(window, WM_CHAR, 'a', 0);
  std::vector<UINT> order;
  for (int i = 0; i < 3; ++i) {
    MSG msg;
    GetMessage(msg);
    order.push_back(msg.message);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_CHAR, WM_PAINT, WM_TIMER}));
}

TEST_F(MainWindowTest, ManualTimersCoalesceUntilTakenAndStopWhenKilled) {
  // With manual timers the expiries come from fireTimers, so the test does not depend on the 10 ms
  // intervals passing.
  platform::seams().manualTimers = true;
  drainQueue();
  SetTimer(window, 1, 10);
  SetTimer(window, 2, 10);
  platform::fireTimers();
  platform::fireTimers();
  std::vector<MSG> got = drainQueue();
  // Two rounds for two timers make four expiries but only two messages. Merging goes by timer id,
  // so one timer's waiting expiry does not swallow the other's.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_TIMER);
  EXPECT_EQ(got[0].wParam, 1u);
  EXPECT_EQ(got[0].hwnd, window);
  EXPECT_EQ(got[1].message, WM_TIMER);
  EXPECT_EQ(got[1].wParam, 2u);

  KillTimer(window, 1);
  platform::fireTimers();
  got = drainQueue();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, 2u);

  KillTimer(window, 2);
  platform::fireTimers();
  EXPECT_TRUE(drainQueue().empty());
}

TEST_F(MainWindowTest, RealTimerDeliversAndKeepsOneExpiryWaiting) {
  drainQueue();
  SetTimer(window, 7, 10);
  // A watchdog, so that a timer that never fires fails instead of hanging.
  constexpr UINT GAVE_UP = 0x7FFE;
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { PostMessage(nullptr, GAVE_UP, 0, 0); });
  watchdog.start(2000);
  MSG msg;
  // Other messages, such as paints, are read and passed over until the timer's expiry or the
  // watchdog's message turns up.
  do {
    GetMessage(msg);
  } while (msg.message != GAVE_UP && !(msg.message == WM_TIMER && msg.wParam == 7));
  watchdog.stop();
  ASSERT_EQ(msg.message, WM_TIMER) << "no expiry within 2 s";
  EXPECT_EQ(msg.hwnd, window);

  // Expiries while nobody reads the queue leave a single one waiting.
  platform::detail::waitMs(100);
  // About ten intervals pass in the 100 ms wait. None waiting is accepted too, as the exact moment
  // of an expiry is not fixed.
  EXPECT_LE(countOf(drainQueue(), WM_TIMER), 1);
  KillTimer(window, 7);
  // An expiry queued before the kill may still be there, so it is removed before checking that no
  // new ones come.
  drainQueue();
  platform::detail::waitMs(60);
  EXPECT_EQ(countOf(drainQueue(), WM_TIMER), 0);
}

TEST_F(MainWindowTest, InstantClockCountsTicksWithoutWaiting) {
  platform::seams().instantClock = true;
  const long before = platform::ticksWaited();
  const long realBefore = platform::realMsWaited();
  waitTicks(35);
  EXPECT_EQ(platform::realMsWaited(), realBefore) << "waited 1.9 s for real";
  EXPECT_EQ(platform::ticksWaited() - before, 35);
  // Zero and negative waits must leave the count alone. Adding the -3 would bring it down to 32.
  waitTicks(0);
  waitTicks(-3);
  EXPECT_EQ(platform::ticksWaited() - before, 35);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on, so the widget still paints and is only observed.
    return false;
  }
};

TEST_F(MainWindowTest, RealWaitKeepsPaintingAndLeavesInputQueued) {
  drainQueue();
  PaintCounter counter;
  client->installEventFilter(&counter);
  SetPixel(GetDC(window), 3, 3, RGB(0, 128, 0));
  // Posted, not sent: the key press stays in Qt's own queue until waitTicks runs events. The wait
  // must turn it into a WM_CHAR and leave that for the program to read.
  QCoreApplication::postEvent(
      widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q")));
  const long before = platform::ticksWaited();
  const long realBefore = platform::realMsWaited();
  waitTicks(2);
  EXPECT_GT(counter.paints, 0);
  EXPECT_EQ(platform::ticksWaited() - before, 2);
  EXPECT_EQ(platform::realMsWaited() - realBefore, 2 * TICK_MS);
  client->removeEventFilter(&counter);

  const std::vector<MSG> got = inputQueued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_CHAR);
  EXPECT_EQ(got[0].wParam, static_cast<WPARAM>('q'));
}

TEST_F(MainWindowTest, TheClientCornerOnTheScreenFollowsTheWindowAndTheMenuBar) {
  // The corner is kept between calls; it must not outlive a move.
  auto corner = [this] {
    const POINT p = ClientToScreen(window, POINT{0, 0});
    return QPoint(p.x, p.y);
  };
  EXPECT_EQ(corner(), client->mapToGlobal(QPoint(0, 0)));
  widget->move(widget->pos() + QPoint(30, 40));
  QTest::qWait(20);
  EXPECT_EQ(corner(), client->mapToGlobal(QPoint(0, 0))) << "after the window moved";
  const MenuTemplateItem rows[] = {{0, "&File", 0, MF_POPUP}, {1, "<&Q>uit", 8, 0}};
  const QPoint before = corner();
  HMENU menu = LoadMenu(MenuTemplate{rows, 2});
  SetMenu(window, menu);
  QTest::qWait(20);
  EXPECT_EQ(corner(), client->mapToGlobal(QPoint(0, 0))) << "after the menu bar came";
  // The equality alone would also hold if no menu bar had appeared. The corner must really have
  // moved down.
  EXPECT_GT(corner().y(), before.y());
  DestroyMenu(menu);
}

TEST_F(MainWindowTest, TenFlashesEndInTheNormalLook) {
  const MenuTemplateItem rows[] = {{0, "&File", 0, MF_POPUP}, {1, "<&Q>uit", 8, 0}};
  HMENU menu = LoadMenu(MenuTemplate{rows, 2});
  SetMenu(window, menu);
  auto* bar = widget->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  const QColor normal = bar->palette().color(QPalette::Window);
  // Read from the application's palette, as flashing changes the palette of the bar itself.
  const QColor highlight = QApplication::palette(bar).color(QPalette::Highlight);
  // If the theme used one colour for both, the colour checks below would prove nothing.
  ASSERT_NE(normal, highlight);

  std::vector<std::string> looks;
  for (int i = 0; i < 10; ++i) {
    // Each call with true flips the look: the first inverts, the second restores, and so on, so
    // the tenth ends in the normal look.
    FlashWindow(window, true);
    if (i == 0) {
      EXPECT_EQ(bar->palette().color(QPalette::Window), highlight);
    }
  }
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "flash") looks.push_back(e.fields.at(0));
  }
  ASSERT_EQ(looks.size(), 10u);
  for (std::size_t i = 0; i < looks.size(); ++i) {
    EXPECT_EQ(looks[i], i % 2 == 0 ? "inverted" : "normal") << "call " << i + 1;
  }
  EXPECT_EQ(bar->palette().color(QPalette::Window), normal);

  // An odd number of flips is put right by the restoring call.
  FlashWindow(window, true);
  FlashWindow(window, false);
  EXPECT_EQ(platform::traceEvents().back().line(), "flash\tnormal");
  EXPECT_EQ(bar->palette().color(QPalette::Window), normal);
  DestroyMenu(menu);
}

// Sets or clears environment variables for one scope and puts them back.
class EnvironmentScope {
 public:
  explicit EnvironmentScope(std::vector<std::string> names) : names_(std::move(names)) {
    for (const auto& n : names_) {
      const char* v = std::getenv(n.c_str());
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that each
      // is put back as it was.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~EnvironmentScope() {
    for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i], saved_[i]);
  }
  // Static, so a test can change variables while a scope is alive. Only names given to that
  // scope's constructor are restored.
  static void set(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

TEST(DisplayProblem, ExplainsAMissingDisplayAndAcceptsTheOffscreenOne) {
  // Names all three variables the loop changes; one left out would stay changed for later tests in
  // the same process.
  const EnvironmentScope scope({"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
  struct Case {
    std::optional<std::string> qpa, display;
    const char* mentions;  // empty: no problem
  };
  // Empty strings for platform and display count as missing, just like unset ones. A display that
  // is named but cannot be reached must be named in the message.
  const Case cases[] = {
      {"offscreen", std::nullopt, ""},  {std::nullopt, std::nullopt, "DISPLAY"},
      {"xcb", std::nullopt, "DISPLAY"}, {"", "", "DISPLAY"},
      {std::nullopt, ":9999", ":9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qpa.value_or("(unset)") + " / " + c.display.value_or("(unset)"));
    EnvironmentScope::set("QT_QPA_PLATFORM", c.qpa);
    EnvironmentScope::set("DISPLAY", c.display);
    // Cleared for every case, so that a Wayland session on the machine running the test cannot
    // stand in for the missing display.
    EnvironmentScope::set("WAYLAND_DISPLAY", std::nullopt);
    const std::string problem = platform::displayProblem();
    if (*c.mentions == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
      EXPECT_EQ(problem.find('\n'), std::string::npos) << "one line";
    }
  }
}

}  // namespace
