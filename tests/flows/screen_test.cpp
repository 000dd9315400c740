// What the screen does, read from the pixels of the status strip, the place
// of the choice lists and the cursor: the clock, the redraws after a paint
// and after a utility, the emptied message line, the client geometry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <functional>

#include "core/index_store.h"
#include "harness.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/types.h"
#include "platform/window.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;

namespace {

// The inside of a panel, between its inner edges: light grey when empty.
struct Panel {
  const char* name;
  RECT inside;
};

std::vector<Panel> panels() {
  const int w = app.clientWidth, h = app.clientHeight;
  return {{"message line", {4, h - 15, w - 203, h - 1}},
          {"date", {w - 196, h - 15, w - 83, h - 1}},
          {"time", {w - 76, h - 15, w - 3, h - 1}}};
}
RECT inside(const char* name) {
  for (const Panel& p : panels()) {
    if (std::string_view(p.name) == name) return p.inside;
  }
  return {};
}

int countPixels(RECT r, const std::function<bool(COLORREF)>& matches) {
  HDC dc = GetDC(app.mainWindow);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += matches(GetPixel(dc, x, y)) ? 1 : 0;
  }
  return n;
}
// Pixels of drawn text (anything but the panel's grey).
int ink(RECT r) {
  return countPixels(r, [](COLORREF c) { return c != CLR_LIGHT_GREY; });
}
// Pixels of blue text, its smoothed edges included.
int blueInk(RECT r) {
  return countPixels(r, [](COLORREF c) {
    return GetBValue(c) > GetRValue(c) + 60 && GetBValue(c) > GetGValue(c) + 60;
  });
}

// The three sunken panels stand along the bottom: black top edge, grey left
// edge, white right edge, grey fill.
void expectStripDrawn() {
  const int w = app.clientWidth, h = app.clientHeight;
  HDC dc = GetDC(app.mainWindow);
  const int edges[][2] = {{0, w - 200}, {w - 200, w - 80}, {w - 80, w}};
  for (const auto& [x1, x2] : edges) {
    SCOPED_TRACE("panel from x " + std::to_string(x1));
    EXPECT_EQ(GetPixel(dc, x1 + 1, h - 19), CLR_BLACK);
    EXPECT_EQ(GetPixel(dc, x1 + 3, h - 10), CLR_GREY);
    EXPECT_EQ(GetPixel(dc, x2 - 3, h - 10), CLR_WHITE);
    EXPECT_EQ(GetPixel(dc, x1 + 1, h - 10), CLR_LIGHT_GREY);
  }
}

// Red dots over the whole strip, as a stale picture would leave them.
void scribbleOnTheStrip() {
  HDC dc = GetDC(app.mainWindow);
  for (const Panel& p : panels()) {
    for (int x = p.inside.left; x < p.inside.right; x += 5)
      SetPixel(dc, x, p.inside.top + 5, CLR_RED);
    ASSERT_GT(ink(p.inside), 0) << p.name;
  }
}
void expectStripEmpty() {
  for (const Panel& p : panels()) EXPECT_EQ(ink(p.inside), 0) << p.name;
}

}  // namespace

TEST(Screen, EachClockTickDrawsDateAndTimeInBlue) {
  Story story;
  story.closeAbout()
      .check([] {
        expectStripDrawn();
        expectStripEmpty();
      })
      .tick()
      .check([] {
        EXPECT_GT(blueInk(inside("date")), 20);
        EXPECT_GT(blueInk(inside("time")), 20);
        EXPECT_EQ(ink(inside("message line")), 0);
        // A frame over the clock empties it; the next tick draws it again.
        refreshPanels();
        EXPECT_EQ(ink(inside("time")), 0);
      })
      .tick()
      .check([] { EXPECT_GT(blueInk(inside("time")), 20); });
  story.run();
}

TEST(Screen, APaintOfTheWindowRedrawsTheStrip) {
  Story story;
  int before = 0;
  story.closeAbout()
      .check([&] {
        before = app.clientHeight;
        // A new size gives the client area a fresh, white picture and a paint.
        QWidget* window = platform::detail::mainWidget();
        window->resize(700, window->height() - 100);
      })
      .tick()
      .check([&] {
        ASSERT_EQ(app.clientHeight, before - 100);
        expectStripDrawn();
      })
      .check([] {
        scribbleOnTheStrip();
        PostMessage(app.mainWindow, WM_PAINT, 0, 0);
      })
      .check([] { expectStripEmpty(); });
  story.run();
}

TEST(Screen, AMessageLeavesTheLineEmptyAfterItsTicks) {
  Story story;
  story.file("web.idx", records(12));
  story.closeAbout().press('z').check([] {
    expectStripEmpty();
    expectStripDrawn();
  });
  story.run();
  EXPECT_EQ(story.messages().back(), "Web Files in memory: 12  Room left: 4988 (blue, 54)");
}

TEST(Screen, AMessageTextStaysUntilTheLineIsCleared) {
  Story story;
  story.closeAbout().check([] {
    drawMessageText("Standing text", CLR_BLUE);
    EXPECT_GT(blueInk(inside("message line")), 20);
    EXPECT_EQ(ink(inside("date")), 0);
    clearMessageLine();
    EXPECT_EQ(ink(inside("message line")), 0);
  });
  story.run();
}

TEST(Screen, ChoiceListsStandCentredOnTheStartUpWindowWhateverItsSize) {
  Story story;
  story.file("web.idx", records(3));
  std::vector<QRect> shown;
  auto where = [&](QWidget* w) {
    ASSERT_NE(qobject_cast<QMenu*>(w), nullptr);
    shown.push_back(w->geometry());
  };
  story.closeAbout().press('v').look(where).dismiss();
  story.check([] { platform::detail::mainWidget()->resize(500, 300); }).tick();
  story.press('s').look(where).dismiss();
  story.run();
  ASSERT_EQ(shown.size(), 2u);
  // The list's size in dialog base units: the longest line and one more, the
  // lines and one more; its top-left corner is half of that from the centre.
  struct Expected {
    int longest, lines;
  };
  const Expected lists[] = {{6, 3}, {8, 3}};  // "Inde&X", "&Address"
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "VIEW" : "SORT ON, after the window shrank");
    const int w = dialogBaseUnitX() * (lists[i].longest + 1);
    const int h = dialogBaseUnitY() * (lists[i].lines + 1);
    EXPECT_EQ(shown[i].topLeft(), QPoint(1024 / 2 - w / 2, 614 / 2 - h / 2));
  }
}

TEST(Screen, AReadShowsTheHourglassWhileTheMeterRuns) {
  Story story;
  story.file("web.idx", records(4)).file("email.idx", "not an index\r\n");
  story.closeAbout();
  story.run();
  std::vector<std::string> seen;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "cursor") seen.push_back(e.line());
    if (e.kind == "meter" && (seen.empty() || seen.back() != "meter")) seen.push_back("meter");
    if (e.kind == "message") seen.push_back("message");
  }
  EXPECT_THAT(seen, ElementsAre("cursor\thourglass", "meter", "cursor\tarrow", "message",
                                "cursor\thourglass", "meter", "cursor\tarrow", "message"));
}

TEST(Screen, UtilitiesFromTheMenuGoStraightOnAndRedrawTheStrip) {
  Story story;
  story.closeAbout()
      .check(scribbleOnTheStrip)
      .menu(21)
      .inDialog(platform::names::COPY, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); })
      .check([] {
        expectStripEmpty();
        expectStripDrawn();
      })
      .check(scribbleOnTheStrip)
      .press('U')
      .dismiss()
      .check(expectStripEmpty);
  story.run();
  EXPECT_THAT(story.choices(),
              ElementsAre("UTILITIES|&Free Space|&Copy File(s)|&Kill File(s)|Re&Name File|&Make "
                          "Folder|&Directory [Change] -> 0"));
  // The About box; the utility's own; the key's list: cue 1, then 2.
  EXPECT_EQ(story.cues(), "1112");
}

TEST(Screen, TheClientAreaIsMeasuredAgainOnEveryPass) {
  Story story;
  auto measured = [] {
    EXPECT_EQ(app.clientTop, ClientToScreen(app.mainWindow, POINT{0, 0}).y);
    EXPECT_GT(app.clientTop, 0) << "below the menu bar";
    const RECT client = GetClientRect(app.mainWindow);
    EXPECT_EQ(app.clientWidth, client.right);
    EXPECT_EQ(app.clientHeight, client.bottom);
  };
  int top = 0;
  story.closeAbout().check(measured).check([&] {
    top = app.clientTop;
    platform::detail::mainWidget()->move(40, 60);
  });
  story.tick().check(measured).check([&] { EXPECT_EQ(app.clientTop, top + 60); });
  story.run();
}

// A screen reader hears each message of the line as it appears, a red one
// as an alert, and reads the strip's panels as texts from the canvas.
TEST(Screen, EveryMessageOfTheLineIsSpokenTheRedOnesAsAlerts) {
  Story story;
  platform::seams().screenReader = true;
  story.file("web.idx", records(12));
  std::string dateRead;
  story.closeAbout().press('z').press('e').press('z').tick().check([&] {
    QAccessibleInterface* client =
        QAccessible::queryAccessibleInterface(platform::detail::clientWidget(app.mainWindow));
    ASSERT_NE(client, nullptr);
    QAccessibleInterface* strip = client->child(client->childCount() - 1);
    ASSERT_TRUE(strip && strip->role() == QAccessible::StatusBar && strip->childCount() == 3);
    dateRead = strip->child(1)->text(QAccessible::Name).toStdString();
  });
  story.run();
  EXPECT_THAT(story.events("spoken"),
              ::testing::IsSupersetOf({"spoken\tname\tWeb Files in memory: 12  Room left: 4988",
                                       "spoken\talert\tSize - No E-MAIL data in Memory!"}));
  EXPECT_EQ(dateRead, app.dateText);
  EXPECT_FALSE(dateRead.empty());
}
