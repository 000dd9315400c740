// The toolbar control on real widgets: where it stands, what a click and the
// right button send, and which pictures its buttons show at pixel ratios 1
// and 2.
#include "platform/toolbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform_helpers.h"

namespace {

using gui_test::drainQueue;

constexpr UINT BAR_ID = 999;

class ToolbarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::detail::resetMessages();
    window = createMainWindow("Toolbar test", 0, 0, 640, 400);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(window)));
    strip = LoadBitmap("BITMAP_1");
    ASSERT_NE(strip, nullptr);
    const std::vector<TBBUTTON> table = {
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
        {0, 900, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
        {18, 918, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 1},
    };
    bar = CreateToolbarEx(window, 0, BAR_ID, 24, nullptr, strip, table.data(),
                          static_cast<int>(table.size()), 0, 0, 24, 24, 12);
    ASSERT_NE(bar, nullptr);
    drainQueue();
  }
  void TearDown() override {
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
  }
  QToolButton* button(int id) {
    for (auto* b : platform::detail::widgetOf(window)->findChildren<QToolButton*>()) {
      if (b->property("linkdexCommand").toInt() == id) return b;
    }
    return nullptr;
  }

  HWND window = nullptr;
  HBITMAP strip = nullptr;
  HWND bar = nullptr;
};

}  // namespace

TEST_F(ToolbarTest, StandsAtTheTopOfTheClientAreaAsWideAsIt) {
  QWidget* w = platform::detail::widgetOf(bar);
  QWidget* client = platform::detail::clientWidget(window);
  EXPECT_EQ(w->parentWidget(), client) << "inside the client area, which keeps its size";
  EXPECT_EQ(w->geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(w->width(), client->width());
  EXPECT_GE(w->height(), 24);
  client->window()->resize(500, 400);
  QTest::qWait(20);
  EXPECT_EQ(w->width(), client->width()) << "it follows the width";
}

TEST_F(ToolbarTest, AClickArrivesAsTheButtonsCommandAndTheRightButtonAsAPress) {
  QTest::mouseClick(button(918), Qt::LeftButton);
  QTest::mouseClick(button(900), Qt::RightButton);
  const std::vector<MSG> queued = drainQueue();
  std::vector<MSG> input;
  for (const MSG& m : queued) {
    if (m.message != WM_PAINT && m.message != WM_TIMER) input.push_back(m);
  }
  ASSERT_EQ(input.size(), 2u);
  EXPECT_EQ(input[0].message, WM_COMMAND);
  EXPECT_EQ(input[0].hwnd, window);
  EXPECT_EQ(input[0].wParam, 918u);
  EXPECT_EQ(input[0].lParam, reinterpret_cast<LPARAM>(bar)) << "from a control";
  EXPECT_EQ(input[1].message, WM_RBUTTONDOWN);
  EXPECT_EQ(input[1].hwnd, window);
}

TEST_F(ToolbarTest, ButtonsShowTheirSquareOfTheStripAndTheDoubleSizeOneAtRatioTwo) {
  const QImage one = strip->image;
  ASSERT_FALSE(strip->hiDpi.isNull()) << "the double-size strip is in the resources";
  ASSERT_EQ(strip->hiDpi.size(), QSize(960, 48));
  const QIcon icon = button(918)->icon();
  const QImage atOne =
      icon.pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage atTwo =
      icon.pixmap(QSize(24, 24), 2.0).toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(atOne, one.copy(18 * 24, 0, 24, 24).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(atTwo.size(), QSize(48, 48));
  EXPECT_EQ(atTwo, strip->hiDpi.copy(18 * 48, 0, 48, 48).convertToFormat(QImage::Format_RGB32));
}

TEST_F(ToolbarTest, TheBubbleShowsTheTextTheParentLeftAndNoneForAnEmptyOne) {
  platform::keepTraceEvents(true);
  platform::clearTrace();
  static const char* answer = "";
  setMessageHook([](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
    if (message == WM_NOTIFY) {
      auto* request = reinterpret_cast<TOOLTIPTEXT*>(lParam);
      EXPECT_EQ(request->hdr.code, TTN_NEEDTEXT);
      EXPECT_EQ(request->hdr.idFrom, 900u);
      std::snprintf(request->szText, sizeof request->szText, "%s", answer);
    }
    return 0;
  });
  auto rest = [this] {
    QToolButton* b = button(900);
    QHelpEvent help(QEvent::ToolTip, b->rect().center(), b->mapToGlobal(b->rect().center()));
    QApplication::sendEvent(b, &help);
  };
  answer = "URL";
  rest();
  answer = "";
  rest();
  std::vector<std::string> bubbles;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "bubble") bubbles.push_back(e.fields.at(0));
  }
  EXPECT_EQ(bubbles, std::vector<std::string>{"URL"});
  setMessageHook(nullptr);
  platform::keepTraceEvents(false);
}
