// Dialogs from control tables on real widgets: controls at their pixels, the
// Tab order, the edit fields' rules, buttons pressed without a click, the
// events that arrive through GetMessage, the static colours the hook gives,
// and timers and queued messages that belong to one window.
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "core/ansi.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform_helpers.h"
#include "screen/message_hook.h"
#include "screen/status.h"

namespace {

using gui_test::drainQueue;

// The dialogs' background, and so also the colour expected just outside a control's edge.
constexpr COLORREF GREY = RGB(192, 192, 192);
constexpr UINT CHILD = WS_CHILD | WS_VISIBLE;
// Edit 1006 spells out its own style instead of using this one, because it must lack WS_TABSTOP.
constexpr UINT FIELD = CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;

// The shape of the program's entry dialog, with one image button and an edit
// that Tab passes by.
const ControlDef TABLE[] = {
    {1000, ControlKind::Static, " #7", 10, 5, 160, 16, CHILD | SS_LEFT},
    {1001, ControlKind::Static, "Name:", 10, 44, 72, 16, CHILD | SS_RIGHT},
    {1004, ControlKind::Edit, "", 88, 42, 248, 18, FIELD},
    {1005, ControlKind::Edit, "pre-filled", 88, 72, 248, 18, FIELD},
    {1006, ControlKind::Edit, "", 88, 102, 100, 18, CHILD | WS_BORDER},
    {1007, ControlKind::ImageButton, "", 200, 96, 64, 40, CHILD | BS_OWNERDRAW | WS_TABSTOP},
    {1010, ControlKind::Static, "Plain", 280, 100, 70, 16, CHILD | SS_LEFT},
    {IDOK, ControlKind::Button, "", 75, 140, 64, 40, CHILD | WS_TABSTOP},
    {IDCANCEL, ControlKind::Button, "", 210, 140, 64, 40, CHILD | WS_TABSTOP},
};

// A COLORREF has red in its lowest byte and a QRgb has blue there, so the channels are moved one
// by one. The result is opaque, like the pixels of the grabbed images.
QRgb rgbOf(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Everything but paints, which exposure may add at any time.
std::vector<MSG> inputQueued() {
  // Draining empties the queue, so a call whose result is ignored serves to discard what is
  // waiting.
  std::vector<MSG> input = drainQueue();
  std::erase_if(input, [](const MSG& m) { return m.message == WM_PAINT; });
  return input;
}

// Each test gets a main window and an open dialog built from TABLE, with an empty trace at the
// start of SetUp and no input left in the queue at its end.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::clearAbort();
    platform::clearTrace();
    platform::detail::resetMessages();
    main = createMainWindow("Main", 0, 0, 800, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(main)));
    // A negative height asks for characters of that many pixels, so the controls' font is later
    // expected to measure 13.
    font = CreateFont(-13, FW_NORMAL, FF_ROMAN | DEFAULT_PITCH, "courier new");
    dialog = createDialogWindow("Entry", 100, 80, 360, 220, WS_BORDER | DS_MODALFRAME,
                                WS_EX_DLGMODALFRAME, font, GREY, TABLE);
    // The style has no WS_VISIBLE, so the dialog stays hidden until this call.
    ShowWindow(dialog, SW_SHOW);
    widget = platform::detail::widgetOf(dialog);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    // Whatever showing the windows queued is thrown away, so that tests can count messages
    // exactly.
    inputQueued();
  }
  void TearDown() override {
    // The hook is set for the whole layer, not for one dialog, so it must not outlive the test
    // that set it.
    setMessageHook(nullptr);
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
    platform::resetSeams();
    platform::clearTrace();
  }

  QWidget* control(int id) { return platform::detail::widgetOf(GetDlgItem(dialog, id)); }
  // One fixed pixel format lets whole images be compared and single pixels be matched against
  // opaque colours.
  QImage grab() { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // Pixels of one control as the dialog shows it.
  QImage grabControl(int id) { return grab().copy(control(id)->geometry()); }

  HWND main = nullptr;
  HWND dialog = nullptr;
  HFONT font = nullptr;
  QWidget* widget = nullptr;
};

TEST_F(DialogTest, WindowAndControlsStandWhereTheTableSays) {
  EXPECT_EQ(widget->objectName(), platform::names::CONTROL_DIALOG);
  EXPECT_EQ(GetWindowText(dialog), "Entry");
  // The size given at creation is that of the client area; the frame comes on top of it.
  const RECT client = GetClientRect(dialog);
  EXPECT_EQ(client.right, 360);
  EXPECT_EQ(client.bottom, 220);
  // (x, y) is the frame's corner; the client area lies inside the frame.
  EXPECT_EQ(widget->frameGeometry().topLeft(), QPoint(100, 80));
  const QMargins frame = widget->windowHandle()->frameMargins();
  const POINT corner = ClientToScreen(dialog, POINT{0, 0});
  EXPECT_EQ(corner.x, 100 + frame.left());
  EXPECT_EQ(corner.y, 80 + frame.top());
  // Equal minimum and maximum sizes leave the user nothing to resize.
  EXPECT_EQ(widget->minimumSize(), widget->maximumSize());  // fixed size

  for (const ControlDef& def : TABLE) {
    SCOPED_TRACE(def.id);
    HWND handle = GetDlgItem(dialog, def.id);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetDlgCtrlID(handle), def.id);
    EXPECT_EQ(control(def.id)->geometry(), QRect(def.x, def.y, def.width, def.height));
    EXPECT_TRUE(control(def.id)->isVisible());
  }
  // An id that is not in the table gives a null handle, and the dialog, being no control, has the
  // id 0.
  EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);
  EXPECT_EQ(GetDlgCtrlID(dialog), 0);

  // An edit's frame is its outermost pixels; the dialog's grey is next to it.
  const QImage image = grab();
  ASSERT_EQ(image.size(), QSize(360, 220));
  for (int id : {1004, 1005}) {
    SCOPED_TRACE(id);
    // QRect counts its right edge inside: for field 1004 right() is 88 + 248 - 1 = 335, the last
    // pixel of the frame, and 336 is already the dialog's grey.
    const QRect r = control(id)->geometry();
    EXPECT_EQ(image.pixel(r.left(), r.top() + 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(r.right(), r.top() + 5), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(r.left() + 5, r.bottom()), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(r.left() - 1, r.top() + 5), rgbOf(GREY));
    EXPECT_EQ(image.pixel(r.right() + 1, r.top() + 5), rgbOf(GREY));
    EXPECT_EQ(image.pixel(r.right() - 2, r.top() + 3), qRgb(255, 255, 255));
  }
  // A button's black outline and raised white edge, exactly on its rectangle.
  const QRect ok = control(IDOK)->geometry();
  // The OK button starts at x 75, so its outline is at 75, the white edge at 76 and the dialog's
  // grey at 74. Its right outline is at 75 + 64 - 1 = 138.
  EXPECT_EQ(image.pixel(ok.left(), ok.top() + 20), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(ok.left() + 1, ok.top() + 20), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(ok.left() - 1, ok.top() + 20), rgbOf(GREY));
  EXPECT_EQ(image.pixel(ok.right(), ok.top() + 20), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(5, 215), rgbOf(GREY));  // the background

  // The dialog font went to every control.
  EXPECT_EQ(QFontInfo(control(1004)->font()).pixelSize(), 13);
  EXPECT_EQ(GetDlgItemText(dialog, 1005), "pre-filled");
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 1001)), "Name:");
}

TEST_F(DialogTest, TitleBarAndCloseBoxFollowTheStyle) {
  struct Case {
    UINT style;
    bool title, closeBox, frameless;
  };
  // WS_BORDER alone already brings a title bar, but the close box needs WS_SYSMENU. A bare
  // WS_POPUP has neither, nor a frame.
  const Case cases[] = {
      {WS_BORDER | DS_MODALFRAME, true, false, false},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, true, true, false},
      {WS_POPUP, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND d = createDialogWindow("Styled", 0, 0, 100, 50, c.style, 0, nullptr, GREY, {});
    const Qt::WindowFlags flags = platform::detail::widgetOf(d)->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), c.title);
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeBox);
    EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), c.frameless);
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(platform::detail::widgetOf(d)->isVisible());  // no WS_VISIBLE
    DestroyWindow(d);
  }
  // With WS_VISIBLE the dialog is up as soon as it is created, without ShowWindow, and becomes the
  // active one. Destroying it makes the fixture's dialog active again.
  HWND shown = createDialogWindow("Visible", 0, 0, 100, 50, WS_POPUP | WS_VISIBLE | WS_CAPTION, 0,
                                  nullptr, GREY, {});
  EXPECT_TRUE(platform::detail::widgetOf(shown)->isVisible());
  EXPECT_EQ(platform::detail::activeDialog(), shown);
  DestroyWindow(shown);
  EXPECT_EQ(platform::detail::activeDialog(), dialog);
}

TEST_F(DialogTest, TabFollowsTheTableAndSkipsWhatHasNoTabStop) {
  SetFocus(GetDlgItem(dialog, 1004));
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 1004));
  std::vector<int> order;
  // There are five tab stops counting 1004, so the fifth key press has to wrap round to the start.
  for (int i = 0; i < 5; ++i) {
    // Each key goes to the widget that has the focus at that moment, since the focus moves with
    // every press.
    QTest::keyClick(widget->focusWidget(), Qt::Key_Tab);
    order.push_back(GetDlgCtrlID(GetFocus()));
  }
  EXPECT_EQ(order, (std::vector<int>{1005, 1007, IDOK, IDCANCEL, 1004}));
  // Without WS_TABSTOP a field still takes the focus when the user clicks it.
  QTest::mouseClick(control(1006), Qt::LeftButton);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1006);
  // Moving the focus and clicking into a field are the dialog's own affair and queue nothing for
  // the program.
  EXPECT_TRUE(inputQueued().empty());
}

TEST_F(DialogTest, EditsRefuseWhatWindows1252CannotHoldAndKeepTheirLimit) {
  HWND name = GetDlgItem(dialog, 1004);
  auto* edit = qobject_cast<QLineEdit*>(control(1004));
  ASSERT_NE(edit, nullptr);
  SendMessage(name, EM_LIMITTEXT, 5, 0);
  SetFocus(name);
  // Characters are sent one at a time as key events that carry text, so signs without a key of
  // their own can be typed too.
  auto type = [&](const QString& text) {
    for (QChar c : text) {
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  };
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* expected;
    std::vector<std::string> beeps;  // what the user heard, one a refusal
  };
  // The cases share one field and run in order, each starting from the text the last one left. The
  // second starts with "abc", takes two more characters up to the limit of 5, and then refuses x
  // and y with one beep each. The fourth starts with the field left empty by the refused paste.
  const Case cases[] = {
      {"typed, one refused",
       [&] { type(QString::fromUtf8("ab\u4e2dc")); },
       "abc",
       {"beep\tcharacter"}},
      {"the limit counts characters",
       [&] { type(QString::fromUtf8("\u00e9\u20acxy")); },
       "abc\u00e9\u20ac",
       {"beep\tlimit", "beep\tlimit"}},
      {"a paste with a refused character is refused whole",
       [&] {
         edit->clear();
         edit->insert(QString::fromUtf8("x\u4e2dy"));
       },
       "",
       {"beep\tcharacter"}},
      {"a paste is cut at the limit", [&] { edit->insert("123456789"); }, "12345", {"beep\tlimit"}},
      {"a paste that fits is heard not at all",
       [&] {
         edit->clear();
         edit->insert("12345");
       },
       "12345",
       {}},
  };
  // The seam quiets the sound only: the beeps are still written to the trace, where they are
  // counted.
  platform::seams().silent = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that only its own beeps are compared.
    platform::clearTrace();
    c.act();
    EXPECT_EQ(GetDlgItemText(dialog, 1004), c.expected);
    std::vector<std::string> heard;
    for (const auto& e : platform::traceEvents()) {
      if (e.kind == "beep") heard.push_back(e.line());
    }
    EXPECT_EQ(heard, c.beeps);
  }

  // A limit set after the text was filled in does not cut it; it stops growth.
  SetDlgItemText(dialog, 1004, "longer than five");
  // The text has 16 characters against a limit of 5, and it stays whole.
  SendMessage(name, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(GetDlgItemText(dialog, 1004), "longer than five");
  edit->end(false);
  type("!");
  EXPECT_EQ(GetDlgItemText(dialog, 1004), "longer than five");
  // One character fewer leaves 15, still over the limit, so the E is refused.
  QTest::keyClick(edit, Qt::Key_Backspace);
  type("E");
  EXPECT_EQ(GetDlgItemText(dialog, 1004), "longer than fiv");
  // Typing over a selection replaces it. The result is one character long, so it fits.
  edit->selectAll();
  type("E");
  EXPECT_EQ(GetDlgItemText(dialog, 1004), "E");
  EXPECT_TRUE(inputQueued().empty());

  // What the program puts in comes back unchanged, every byte's character.
  std::string all;
  // These are 255 characters with the limit of 5 still set, so text from the program is not held
  // to it. Line breaks and the bytes that Windows-1252 leaves undefined have to survive the round
  // trip as well.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  SetDlgItemText(dialog, 1004, ansiToUtf8(all));
  EXPECT_EQ(utf8ToAnsi(GetDlgItemText(dialog, 1004)), all);
}

TEST_F(DialogTest, ButtonsShowPressedWithoutAClick) {
  HBITMAP up = LoadBitmap("BITMAP_4");
  HBITMAP pressed = LoadBitmap("BITMAP_3");
  ASSERT_NE(up, nullptr);
  ASSERT_NE(pressed, nullptr);
  HWND image = GetDlgItem(dialog, 1007);
  setButtonImages(image, up, pressed);
  // The pictures are copied out for comparison before the handles are deleted below.
  const QImage upPicture = up->image.convertToFormat(QImage::Format_RGB32);
  const QImage pressedPicture = pressed->image.convertToFormat(QImage::Format_RGB32);
  DeleteObject(up);  // the button keeps its own copies
  DeleteObject(pressed);
  // If both pictures were the same, the comparisons below would prove nothing.
  ASSERT_NE(upPicture, pressedPicture);

  EXPECT_EQ(grabControl(1007), upPicture);
  // A button message that is sent changes only how the button looks. It does not become a
  // WM_COMMAND, as a real click would.
  SendMessage(image, WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(grabControl(1007), pressedPicture);
  SendMessage(image, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(grabControl(1007), upPicture);

  HWND ok = GetDlgItem(dialog, IDOK);
  const QImage raised = grabControl(IDOK);
  // Pixel (1, 20) is the left edge just inside the outline. It is white while the button is raised
  // and mid grey, 128, while it is pressed.
  EXPECT_EQ(raised.pixel(1, 20), qRgb(255, 255, 255));
  SendMessage(ok, WM_LBUTTONDOWN, 0, 0);
  const QImage sunk = grabControl(IDOK);
  EXPECT_EQ(sunk.pixel(1, 20), qRgb(128, 128, 128));
  EXPECT_NE(sunk, raised);
  SendMessage(ok, WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(grabControl(IDOK), raised);
  EXPECT_TRUE(inputQueued().empty()) << "no click came of it";

  // clickControl holds the button down for its 6 ticks, then lets it up.
  platform::seams().instantClock = true;
  platform::clearTrace();
  // The ticks are a running total, so only the difference belongs to this call.
  const long before = platform::ticksWaited();
  clickControl(dialog, IDCANCEL);
  EXPECT_EQ(platform::ticksWaited() - before, 6);
  std::vector<std::string> lines;
  for (const auto& e : platform::traceEvents()) lines.push_back(e.line());
  // A line gives the dialog's title, the control's id, which is 2 for IDCANCEL, and the new state.
  EXPECT_EQ(lines, (std::vector<std::string>{"button\tEntry\t2\tdown", "button\tEntry\t2\tup"}));
  EXPECT_TRUE(inputQueued().empty());
}

TEST_F(DialogTest, InputArrivesAsMessagesThroughGetMessage) {
  using Act = std::function<void()>;
  struct Case {
    const char* name;
    Act act;
    MSG expected;
  };
  // A WM_COMMAND from a button carries the button's handle in lParam and its id in wParam.
  const LPARAM okHandle = reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK));
  // Mouse messages pack y into the upper 16 bits of lParam and x into the lower, relative to the
  // window that was clicked: point (7, 3) gives (3 << 16) | 7 = 196615. A right click on a control
  // names that control as its window, while keys and commands name the dialog.
  const Case cases[] = {
      {"a click on OK", [&] { QTest::mouseClick(control(IDOK), Qt::LeftButton); },
       MSG{dialog, WM_COMMAND, static_cast<WPARAM>(IDOK), okHandle}},
      {"Space on the focused image button",
       [&] {
         SetFocus(GetDlgItem(dialog, 1007));
         QTest::keyClick(control(1007), Qt::Key_Space);
       },
       MSG{dialog, WM_COMMAND, 1007, reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1007))}},
      {"Alt+o in an edit field",
       [&] { QTest::keyClick(control(1004), Qt::Key_O, Qt::AltModifier); },
       MSG{dialog, WM_SYSCHAR, 'o', 0}},
      {"Alt+Shift+O on a button",
       [&] { QTest::keyClick(control(IDOK), Qt::Key_O, Qt::AltModifier | Qt::ShiftModifier); },
       MSG{dialog, WM_SYSCHAR, 'O', 0}},
      {"Alt+F4", [&] { QTest::keyClick(control(1005), Qt::Key_F4, Qt::AltModifier); },
       MSG{dialog, WM_SYSKEYDOWN, VK_F4, 0}},
      {"the close request", [&] { EXPECT_FALSE(widget->close()); },
       MSG{dialog, WM_SYSCOMMAND, SC_CLOSE, 0}},
      {"right button on a field",
       [&] { QTest::mouseClick(control(1004), Qt::RightButton, Qt::NoModifier, QPoint(7, 3)); },
       MSG{GetDlgItem(dialog, 1004), WM_RBUTTONDOWN, 0, (3 << 16) | 7}},
      {"right button on a static",
       [&] { QTest::mouseClick(control(1001), Qt::RightButton, Qt::NoModifier, QPoint(2, 2)); },
       MSG{GetDlgItem(dialog, 1001), WM_RBUTTONDOWN, 0, (2 << 16) | 2}},
      {"right button on the dialog",
       [&] { QTest::mouseClick(widget, Qt::RightButton, Qt::NoModifier, QPoint(4, 210)); },
       MSG{dialog, WM_RBUTTONDOWN, 0, (210 << 16) | 4}},
      {"right button on the main window",
       [&] {
         auto* client =
             platform::detail::mainWidget()->findChild<QWidget*>(platform::names::CLIENT_AREA);
         QTest::mouseClick(client, Qt::RightButton, Qt::NoModifier, QPoint(9, 8));
       },
       MSG{main, WM_RBUTTONDOWN, 0, (8 << 16) | 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    const std::vector<MSG> got = inputQueued();
    // Exactly one message for each act: the release of a right click, for example, queues nothing.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, c.expected.hwnd);
    EXPECT_EQ(got[0].message, c.expected.message);
    EXPECT_EQ(got[0].wParam, c.expected.wParam);
    EXPECT_EQ(got[0].lParam, c.expected.lParam);
  }
  EXPECT_TRUE(widget->isVisible()) << "the layer closes nothing itself";
  EXPECT_EQ(GetDlgItemText(dialog, 1004), "") << "Alt+o typed nothing";
  // The main window keeps its own Alt+F4.
  QTest::keyClick(platform::detail::mainWidget(), Qt::Key_F4, Qt::AltModifier);
  const std::vector<MSG> got = inputQueued();
  ASSERT_EQ(got.size(), 1u);
  // The same keys in the dialog arrived as WM_SYSKEYDOWN, but the main window turns them into a
  // close request.
  EXPECT_EQ(got[0].message, WM_CLOSE);
}

TEST_F(DialogTest, HeldButtonsAreTrackedAndTheWaitEndsAtTheRelease) {
  EXPECT_FALSE(mouseButtonsDown());
  waitUntilButtonsUp();  // nothing held: back at once
  QTest::mousePress(control(1004), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_TRUE(mouseButtonsDown());
  // The two buttons are held on different controls, so the layer has to track each button and not
  // only the last press.
  QTest::mousePress(control(IDOK), Qt::LeftButton);
  QTest::mouseRelease(control(1004), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_TRUE(mouseButtonsDown()) << "the left one is still down";
  QTest::mouseRelease(control(IDOK), Qt::LeftButton);
  EXPECT_FALSE(mouseButtonsDown());
  // The presses above queued messages of their own, which would upset the count at the end.
  inputQueued();

  // Held on the dialog: input during the wait stays queued for afterwards.
  QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
  int polls = 0;
  QTimer user;
  // The timer fires inside waitUntilButtonsUp, so this works only because the wait keeps Qt's
  // events running.
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Testing for exactly 3 sends the key and the release once, though the timer goes on firing.
    // The two earlier rounds show that the wait does not end too soon.
    if (++polls == 3) {
      QTest::keyClick(control(1004), Qt::Key_X, Qt::AltModifier);
      QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    }
  });
  // Started before the wait, because nothing else would let the button go.
  user.start(5);
  waitUntilButtonsUp();
  user.stop();
  EXPECT_FALSE(mouseButtonsDown());
  EXPECT_GE(polls, 3);
  const std::vector<MSG> got = inputQueued();
  // The press from before the wait and the Alt+x from during it come out in that order. The
  // release leaves no message.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_RBUTTONDOWN);
  EXPECT_EQ(got[1].message, WM_SYSCHAR);
  EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('x'));
}

// The ink of text drawn on light grey, by the pixels' hue: text blends its
// colour into the grey at its edges.
enum class Ink { Red, Blue, Black };
// Counts the pixels that lean towards one ink, blended edges included. Red mixed half and half
// with the grey is about (224, 96, 96): its red leads by 128, well over the 30 asked for.
int pixelsOf(const QImage& image, Ink ink) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      switch (ink) {
        case Ink::Red:
          n += r - g > 30 && r - b > 30 ? 1 : 0;
          break;
        case Ink::Blue:
          n += b - r > 30 && b - g > 30 ? 1 : 0;
          break;
        case Ink::Black:
          // Black ink has nearly equal channels, as the grey does, so darkness tells them apart:
          // the background's 192 is over 150, while a half-blended edge of about 96 is under it.
          n += std::abs(r - b) < 8 && std::abs(g - b) < 8 && r < 150 ? 1 : 0;
          break;
      }
    }
  }
  return n;
}

TEST_F(DialogTest, StaticsTakeTheirColoursFromTheHook) {
  // The program's hook: the item number red, the field names blue, others
  // as the layer draws them.
  setMessageHook(messageHook);
  HFONT bold = CreateFont(14, FW_BOLD, FF_ROMAN | DEFAULT_PITCH, "courier new");
  SendMessage(GetDlgItem(dialog, 1000), WM_SETFONT, reinterpret_cast<WPARAM>(bold), 0);
  // The text starts with a # like an item number, but has to stay black: the sign alone does not
  // make a static red.
  SetDlgItemText(dialog, 1010, "#1 Plain");
  struct Case {
    int id;
    Ink ink;
  };
  const Case cases[] = {{1000, Ink::Red}, {1001, Ink::Blue}, {1010, Ink::Black}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const QImage pixels = grabControl(c.id);
    // Each static must show clearly more than a few pixels of its own ink and none at all of the
    // other two.
    for (Ink ink : {Ink::Red, Ink::Blue, Ink::Black}) {
      if (ink == c.ink) {
        EXPECT_GT(pixelsOf(pixels, ink), 20);
      } else {
        EXPECT_EQ(pixelsOf(pixels, ink), 0);
      }
    }
    // The corner beside the text keeps the dialog's grey, so a colour from the hook brings no
    // background of its own.
    EXPECT_EQ(pixels.pixel(pixels.width() - 1, pixels.height() - 1), rgbOf(GREY));
  }
  // Without an answer the same static is black.
  setMessageHook(nullptr);
  const QImage plain = grabControl(1000);
  EXPECT_EQ(pixelsOf(plain, Ink::Red), 0);
  EXPECT_GT(pixelsOf(plain, Ink::Black), 20);
  // The bold font shows: more ink than the same text in the dialog font.
  SendMessage(GetDlgItem(dialog, 1000), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  // Both pictures are taken without the hook, so the ink is black in each and only the font
  // differs.
  EXPECT_LT(pixelsOf(grabControl(1000), Ink::Black), pixelsOf(plain, Ink::Black));
}

TEST_F(DialogTest, TimersAndQueuedMessagesBelongToTheirWindow) {
  // Timers now expire only when fireTimers is called, which makes the counts below exact.
  platform::seams().manualTimers = true;
  // Both windows use the id 1 on purpose: a timer is known by its window and id together, and
  // neither may replace the other.
  SetTimer(main, 1, 10);
  SetTimer(dialog, 1, 10);
  platform::fireTimers();
  std::vector<MSG> got = inputQueued();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, main);
  EXPECT_EQ(got[1].hwnd, dialog);
  EXPECT_EQ(got[1].wParam, 1u);

  // Only the dialog's timer goes; the one with the same id on the main window keeps firing.
  KillTimer(dialog, 1);
  platform::fireTimers();
  got = inputQueued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, main);

  // Destroying the dialog drops its timers and what is queued for it.
  SetTimer(dialog, 2, 10);
  // This click queues a command for the dialog itself and the next one a message for the edit's
  // own handle. Both have to vanish with the dialog, so its controls' messages are dropped too.
  QTest::mouseClick(control(IDOK), Qt::LeftButton);
  QTest::mouseClick(control(1004), Qt::RightButton);
  // Queued among the others for the main window, this message has to survive.
  PostMessage(main, WM_CHAR, 'a', 0);
  DestroyWindow(dialog);
  EXPECT_EQ(GetDlgItem(dialog, IDOK), nullptr);
  platform::fireTimers();
  got = inputQueued();
  // What remains is the posted character and the expiry of the main window's timer. The dialog's
  // timer 2 is gone.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_CHAR);
  EXPECT_EQ(got[1].message, WM_TIMER);
  EXPECT_EQ(got[1].hwnd, main);
  // The handle is dead now, and the fixture's helpers that look up controls or grab the dialog
  // must not be used after this.
  dialog = nullptr;
}

TEST_F(DialogTest, TheTraceShowsTheDialogAsSeenAndAsLeft) {
  platform::clearTrace();
  // The first three rows are enough: 1000, 1001 and 1004 are the ids that appear in the expected
  // lines.
  HWND d = createDialogWindow("Traced", 0, 0, 200, 100, WS_POPUP | WS_CAPTION, 0, nullptr, GREY,
                              std::span(TABLE).subspan(0, 3));
  // Set after building but before showing, so the trace has to read the fields when the dialog
  // appears and not when it is created.
  SetDlgItemText(d, 1004, "filled after building");
  ShowWindow(d, SW_SHOW);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(d)));
  // Pending events run before the text changes again, so that the line for showing is taken with
  // the first text.
  QApplication::processEvents();
  // The line for closing has to give the fields as they stand when the window is destroyed.
  SetDlgItemText(d, 1004, "typed");
  DestroyWindow(d);
  std::vector<std::string> lines;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "shown" || e.kind == "closed") lines.push_back(e.line());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "shown\tdialog\tTraced\t1000= #7\t1001=Name:\t1004=filled after building",
                       "closed\tdialog\tTraced\t1000= #7\t1001=Name:\t1004=typed"}));

  // A dialog never shown leaves no trace.
  platform::clearTrace();
  DestroyWindow(createDialogWindow("Hidden", 0, 0, 50, 50, 0, 0, nullptr, GREY, TABLE));
  EXPECT_TRUE(platform::traceEvents().empty());
}

TEST(Drawing, NegativeFontHeightsAreCharacterHeights) {
  // The sign only marks the kind of height: -13 has to give a font of 13 pixels.
  for (int height : {-13, -20}) {
    HFONT f = CreateFont(height, FW_NORMAL, FF_ROMAN | DEFAULT_PITCH, "courier new");
    EXPECT_EQ(QFontInfo(f->font).pixelSize(), -height);
    DeleteObject(f);
  }
  COLORREF c = 0;
  // The return value tells whether the brush has a colour, and the colour itself comes back
  // through c.
  EXPECT_TRUE(platform::detail::brushColor(GetStockObject(LTGRAY_BRUSH), c));
  EXPECT_EQ(c, RGB(192, 192, 192));
  EXPECT_TRUE(platform::detail::brushColor(GetStockObject(BLACK_BRUSH), c));
  EXPECT_EQ(c, RGB(0, 0, 0));
  // An unknown stock number gives null and not some default brush.
  EXPECT_EQ(GetStockObject(9), nullptr);
}

}  // namespace
