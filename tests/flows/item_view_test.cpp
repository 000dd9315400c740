// View Item: the item dialog shows one entry as stored, steps with PREV and
// NEXT (staying at the ends), leaves by EXIT, its keys, the close box or the
// right button, and leaves the index as it found it.
#include "entries/item_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "harness.h"
#include "platform/controls.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Shows item `text` of the Web index the way View Item does once the number
// is accepted: borrowed, and titled as the command.
std::function<void()> showItem(std::string text) {
  // The text is captured by value because the returned function runs later, as a step of the
  // story, when the caller's argument may be gone.
  return [text] {
    app.commandName = "View Item";
    // The object needs a name: it then lives until showItemDialog has returned, while an unnamed
    // temporary would be destroyed before the dialog opens.
    BorrowedEntries borrowed(IndexKind::Web);
    showItemDialog(text);
  };
}

// The item numbers of the item dialogs shown, in order.
std::vector<int> itemsShown(const Story& story) {
  std::vector<int> items;
  for (const std::string& line : story.events("shown")) {
    // The mark ends just before the number, and std::stoi stops at the first character that is no
    // digit. From "Item #2" and a tab it reads 2; lines of other dialogs, such as the About box,
    // lack the mark and are passed over.
    const std::string mark = "\tdialog\tView Item\t1000=Item #";
    const std::size_t at = line.find(mark);
    if (at != std::string::npos) items.push_back(std::stoi(line.substr(at + mark.size())));
  }
  return items;
}

// The edit fields of the first item dialog shown, as "1004=..." fields.
std::vector<std::string> fieldsShown(const Story& story) {
  for (const std::string& line : story.events("shown")) {
    if (line.find("\tdialog\tView Item\t") == std::string::npos) continue;
    std::vector<std::string> fields;
    for (const char* id : {"\t1004=", "\t1005=", "\t1006="}) {
      // Adding 1 steps over the leading tab, so the result starts with the id, as in "1004=Site
      // 2". The tab in the search text keeps the digits from matching inside another value.
      const std::size_t from = line.find(id) + 1;
      // If no tab follows the field, find gives npos and the length becomes huge; substr then cuts
      // it at the end of the line, so a last field comes out whole.
      fields.push_back(line.substr(from, line.find('\t', from) - from));
    }
    return fields;
  }
  // With no item dialog among the events the list is empty, which fails a caller's ElementsAre
  // instead of passing unnoticed.
  return {};
}

// The active dialog is looked up at the moment of the call, so this belongs inside a step that
// runs while the dialog is up.
QWidget* dialogWidget() { return platform::detail::widgetOf(platform::detail::activeDialog()); }

// Draws the client area into an image and cuts out `area`, given in client coordinates. RGB32
// makes pixels opaque, so they can be compared directly with qRgb values.
QImage mainWindowPixels(QRect area) {
  auto* client = platform::detail::mainWidget()->findChild<QWidget*>(platform::names::CLIENT_AREA);
  return client->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(area);
}

// One exactly matching pixel is enough. Blended edges of smoothed text don't count, so the text
// needs at least one pixel in its full colour.
bool holdsColour(const QImage& image, QRgb colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

}  // namespace

TEST(ItemView, TheDialogShowsTheEntryWhereAndHowTheProgramPlacesIt) {
  Story story;
  story.file("web.idx", records(3));
  // The values are gathered in a step while the dialog is up and compared after the run, when it
  // is gone. The initial values differ from the expected ones, bold being true for instance, so a
  // step that never ran fails the test.
  struct {
    std::string title;
    QPoint frameCorner;
    int clientTop = 0;
    RECT client{};
    int pixelSize = 0;
    bool bold = true, fixedPitch = false;
    QRgb background = 0;
    int focus = 0;
  } seen;
  story.closeAbout().check(showItem("2"));
  // This step runs while showItemDialog is still waiting for an answer; the click on 1010 that
  // follows lets it return.
  story.check([&] {
    HWND dialog = platform::detail::activeDialog();
    QWidget* widget = dialogWidget();
    seen.title = GetWindowText(dialog);
    seen.frameCorner = widget->frameGeometry().topLeft();
    seen.clientTop = app.clientTop;
    seen.client = GetClientRect(dialog);
    seen.pixelSize = widget->font().pixelSize();
    seen.bold = widget->font().bold();
    seen.fixedPitch = QFontInfo(widget->font()).fixedPitch();
    // The point lies 10 pixels in from the right and bottom edges of the 480 by 180 client area,
    // where plain background is expected.
    seen.background = widget->grab().toImage().pixel(470, 170);
    seen.focus = GetDlgCtrlID(GetFocus());
  });
  story.click(1010);
  story.run();
  EXPECT_EQ(seen.title, "View Item");
  // The frame is centred across a width of 1024, so its left edge is at 272, and its top is 50
  // below the client top recorded during the step.
  EXPECT_EQ(seen.frameCorner, QPoint((1024 - 480) / 2, seen.clientTop + 50));
  EXPECT_EQ(seen.client.right, 480);
  EXPECT_EQ(seen.client.bottom, 180);
  EXPECT_EQ(seen.pixelSize, 13);
  EXPECT_FALSE(seen.bold);
  EXPECT_TRUE(seen.fixedPitch);
  EXPECT_EQ(seen.background, qRgb(192, 192, 192));
  EXPECT_EQ(seen.focus, 1010);
  EXPECT_THAT(story.events("shown"),
              Contains(::testing::StartsWith("shown\tdialog\tView Item\t1000=Item #2\t1001=Name: "
                                             "\t1002=Address: \t1003=What?: \t1004=Site 2")));
}

TEST(ItemView, StepsStayAtTheEndsAndEveryAnswerHasItsCueAndLook) {
  struct Case {
    const char* name;
    int count;
    const char* start;
    std::function<void(Story&)> steps;
    std::vector<int> shown;
    const char* cues;  // after the About box and the read: 11 to start, 1 for each build
    // Button events are expected for Alt keys and Alt+F4, which push the button down and let it
    // up. Clicks, the close box, Space and the right button leave the list empty.
    std::vector<std::string> buttons;
  };
  auto down = [](int id) { return "button\tView Item\t" + std::to_string(id) + "\tdown"; };
  auto up = [](int id) { return "button\tView Item\t" + std::to_string(id) + "\tup"; };
  // Each item shown accounts for two 1s and leaving by EXIT, its keys or the close box for a 2.
  // Three items and EXIT thus give 1111112, one item and Alt+F4 give 112, and the right button
  // ends with 11 alone. A step past either end still counts as a new showing: NEXT on item 3 of 3
  // expects {3, 3}.
  const Case cases[] = {
      {"NEXT and PREV by click",
       3,
       "2",
       [](Story& s) { s.click(1008).click(1007).click(1010); },
       {2, 3, 2},
       "1111112",
       {}},
      {"NEXT on the last item",
       3,
       "3",
       [](Story& s) { s.click(1008).click(1010); },
       {3, 3},
       "11112",
       {}},
      {"PREV on item 1",
       3,
       "1",
       [](Story& s) { s.click(1007).click(1007).click(1010); },
       {1, 1, 1},
       "1111112",
       {}},
      {"Alt+N and Alt+P",
       3,
       "1",
       [](Story& s) { s.altKey('n').altKey('p').altKey('x'); },
       {1, 2, 1},
       "1111112",
       {down(1008), up(1008), down(1007), up(1007), down(1010), up(1010)}},
      {"Alt with Shift",
       3,
       "2",
       [](Story& s) { s.key(Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier).altKey('x'); },
       {2, 3},
       "11112",
       {down(1008), up(1008), down(1010), up(1010)}},
      {"Alt+F4", 3, "2", [](Story& s) { s.altF4(); }, {2}, "112", {down(1010), up(1010)}},
      {"the close box", 3, "2", [](Story& s) { s.closeBox(); }, {2}, "112", {}},
      {"other Alt keys do nothing",
       3,
       "2",
       [](Story& s) { s.altKey('q').altKey('x'); },
       {2},
       "112",
       {down(1010), up(1010)}},
      {"the right button on the dialog",
       3,
       "2",
       [](Story& s) { s.rightPress().releaseButtons(); },
       {2},
       "11",
       {}},
      {"the right button on a field",
       3,
       "2",
       [](Story& s) { s.rightPress(1005).releaseButtons(); },
       {2},
       "11",
       {}},
      {"Space on the focused EXIT", 3, "2", [](Story& s) { s.key(Qt::Key_Space); }, {2}, "112", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own story and index file, so cues and events of one case can't leak into
    // the next.
    Story story;
    story.file("web.idx", records(c.count));
    story.closeAbout().check(showItem(c.start));
    c.steps(story);
    // This runs as the last step, inside the run, and proves that the answer closed the dialog
    // before the story ended.
    story.check([] { EXPECT_EQ(platform::detail::activeDialog(), nullptr); });
    EXPECT_EQ(story.run(), STILL_RUNNING);
    EXPECT_THAT(itemsShown(story), ElementsAreArray(c.shown));
    // The leading 11 comes from the About box and the reading of the index, before the item dialog
    // appears.
    EXPECT_EQ(story.cues(), std::string("11") + c.cues);
    EXPECT_THAT(story.events("button"), ElementsAreArray(c.buttons));
    // As many dialogs close as are shown: a step replaces the dialog by a new one and leaves none
    // behind.
    EXPECT_EQ(story.events("closed").size(), c.shown.size());
  }
}

TEST(ItemView, FieldsShowTheStoredCharactersUntrimmed) {
  // The first byte, 0xfb, is part of the stored name and must appear as the letter û, not be
  // dropped.
  const std::string deleted =
      "\xfb"
      "Gone";
  Story story;
  // The bytes are Windows-1252: 0xe9 is é and 0x80 the euro sign. The euro sign tells this code
  // page from Latin-1, where 0x80 is a control character.
  story.file("web.idx", record(deleted, "  http://caf\xe9.example/  ", "costs \x80 5") + "\r\n" +
                            record("Kept", "http://kept.example/", "") + "\r\n");
  story.closeAbout().check(showItem("1")).click(1010);
  story.run();
  // The padding shows the stored widths. The name has 5 characters and 55 blanks, the address 24
  // and 36, so both fill 60; the last field has 9 and 111, which makes 120. Accented letters count
  // as one character although UTF-8 needs more bytes for them.
  EXPECT_THAT(fieldsShown(story),
              ElementsAre("1004=\xc3\xbbGone" + std::string(55, ' '),
                          "1005=  http://caf\xc3\xa9.example/  " + std::string(36, ' '),
                          "1006=costs \xe2\x82\xac 5" + std::string(111, ' ')));
}

TEST(ItemView, TheRightButtonAnswersOnlyOnceItIsReleased) {
  Story story;
  story.file("web.idx", records(3));
  // Starts as false, so the test can't pass unless the step between press and release has run and
  // found the dialog.
  bool upDuringTheWait = false;
  std::string cuesDuringTheWait;
  story.closeAbout().check(showItem("2")).rightPress();
  // The button is still held here. Both conditions are needed: the dialog is up and the program
  // sees the button as down, so it is waiting for the release.
  story.check([&] {
    upDuringTheWait = platform::detail::activeDialog() != nullptr && mouseButtonsDown();
    cuesDuringTheWait = story.cues();
  });
  story.releaseButtons();
  story.check([] { EXPECT_EQ(platform::detail::activeDialog(), nullptr); });
  story.run();
  EXPECT_TRUE(upDuringTheWait);
  // Two 1s for the About box and the read and two for the item. The same text is expected at the
  // end, so neither press nor release adds a cue.
  EXPECT_EQ(cuesDuringTheWait, "1111");
  EXPECT_EQ(story.cues(), "1111");
}

TEST(ItemView, ThePressOnTheMainWindowAnswersToo) {
  Story story;
  story.file("web.idx", records(3));
  // Set by the step that presses and used again by the one that releases. Both capture it by
  // reference, so it has to outlive the run.
  auto* client = static_cast<QWidget*>(nullptr);
  bool stillUp = false;
  story.closeAbout().check(showItem("2"));
  story.check([&] {
    client = platform::detail::mainWidget()->findChild<QWidget*>(platform::names::CLIENT_AREA);
    QTest::mousePress(client, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
  });
  // The release is a step of its own, which gives the program a turn between the two events. A
  // view that ended on the press alone would leave stillUp false.
  story.check([&] {
    stillUp = platform::detail::activeDialog() != nullptr;
    QTest::mouseRelease(client, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
  });
  story.check([] { EXPECT_EQ(platform::detail::activeDialog(), nullptr); });
  EXPECT_EQ(story.run(), STILL_RUNNING) << "the press ends the view, not the program";
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(story.cues(), "1111");
}

TEST(ItemView, TheClockRunsAndAPaintEmptiesTheStripMeanwhile) {
  Story story;
  story.file("web.idx", records(3));
  QImage timeBefore, timeAfter;
  // textAfterPaint starts as true and is expected to end false, so a skipped last step can't look
  // like an emptied strip.
  bool textShown = false, textAfterPaint = true;
  // The rectangles are functions because they depend on the client size at the time of the step.
  // This one ends 2 pixels short of the right and bottom edges: 78 - 76 and 17 - 15.
  auto timePanel = [] { return QRect(app.clientWidth - 78, app.clientHeight - 17, 76, 15); };
  auto messageLine = [] { return QRect(5, app.clientHeight - 17, 200, 15); };
  // The tick before the dialog opens has the time drawn already, so there is a picture to compare
  // with.
  story.closeAbout().tick().check(showItem("2"));
  story.check([&] {
    timeBefore = mainWindowPixels(timePanel());
    // Only the clock's source changes here; the panel is expected to follow at the next tick, with
    // the dialog still up.
    platform::seams().now = platform::LocalTime{1998, 3, 4, 3, 14, 6, 10};
  });
  story.tick();
  story.check([&] {
    timeAfter = mainWindowPixels(timePanel());
    drawMessageText("Left behind", CLR_RED);
    // Confirms that the red text really reached the strip. Without this, its absence after the
    // paint would prove nothing.
    textShown = holdsColour(mainWindowPixels(messageLine()), qRgb(255, 0, 0));
    // The message is posted, not sent, so it is handled after this step returns. The result is
    // therefore looked at in a separate step.
    PostMessage(platform::detail::activeDialog(), WM_PAINT, 0, 0);
  });
  story.check(
      [&] { textAfterPaint = holdsColour(mainWindowPixels(messageLine()), qRgb(255, 0, 0)); });
  story.click(1010);
  story.run();
  // Blue pixels show that the panel held a drawn time at first; a mere difference between the
  // pictures could also come from an empty panel.
  EXPECT_TRUE(holdsColour(timeBefore, qRgb(0, 0, 255)));
  EXPECT_NE(timeBefore, timeAfter);
  EXPECT_TRUE(textShown);
  EXPECT_FALSE(textAfterPaint);
}

namespace {

// What View Item must leave as it found it: the entries, their count and
// the modified flag of both indexes.
struct IndexSnapshot {
  // The vectors are copies, so later changes to the store don't reach a snapshot already taken.
  std::vector<IndexEntry> web, email;
  std::int32_t webCount = 0, emailCount = 0;
  bool webModified = false, emailModified = false;
  // The values are matched to the members by position, so their order must follow the
  // declarations. A member added to the struct must be added here too, or it keeps its default in
  // both snapshots and is never really compared.
  static IndexSnapshot now() {
    return {store.webEntries, store.emailEntries, store.webCount,
            store.emailCount, store.webModified,  store.emailModified};
  }
  bool operator==(const IndexSnapshot&) const = default;
};

// Builds the event expected when the number prompt opens. With 3, "Enter Item #", "2" and 1 it
// ends in [between 1 - 3], the prompt, the preset 2 and the limit of 1 digit, separated by tabs.
std::string promptShown(int count, const std::string& prompt, const std::string& preset,
                        int digits) {
  return "input\tshown\tView Item [Web Sites]\t[between 1 - " + std::to_string(count) + "]\t" +
         prompt + "\t" + preset + "\t" + std::to_string(digits);
}

}  // namespace

TEST(ViewItem, ThePromptAllowsAsManyDigitsAsTheCountHas) {
  // With 9 entries one digit fits, so typing 93 leaves 9; with 10 entries two fit, so 107 leaves
  // 10. A leading zero uses up a digit but doesn't change the number: 07 shows item 7.
  const struct {
    int count;
    std::string typed;
    std::string entered;
    int shown;
  } cases[] = {
      {9, "93", "9", 9},
      {9, "4", "4", 4},
      {10, "107", "10", 10},
      {10, "07", "07", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Story story;
    story.file("web.idx", records(c.count));
    story.closeAbout().menu(201).enterText(c.typed, "View Item [Web Sites]").click(1010);
    story.check([] { EXPECT_EQ(app.commandName, "View Item"); });
    story.run();
    EXPECT_THAT(story.events("input"),
                ElementsAre(promptShown(c.count, "Enter Starting Item #", "", c.count < 10 ? 1 : 2),
                            "input\tentered\t" + c.entered));
    EXPECT_THAT(itemsShown(story), ElementsAre(c.shown));
    EXPECT_EQ(story.cues(),
              "11"
              "11"
              "2");
  }
}

TEST(ViewItem, ACancelledOrRejectedFirstNumberShowsNoItem) {
  // An empty answer to the first prompt counts as a cancel: a cue of 2 and no box. Zero and text
  // that is no number bring the box instead, and no cue.
  const struct {
    const char* name;
    std::function<void(Story&)> steps;
    const char* cues;
    std::vector<std::string> boxes;
  } cases[] = {
      {"cancelled", [](Story& s) { s.cancelInput(); }, "2", {}},
      {"closed", [](Story& s) { s.cancelInput(true); }, "2", {}},
      {"confirmed empty", [](Story& s) { s.enterText(""); }, "2", {}},
      {"zero",
       [](Story& s) { s.enterText("0").answer(IDOK); },
       "",
       {"Check Value | Enter a number from 1 to 3! | MB_OK|MB_ICONEXCLAMATION | main -> IDOK"}},
      {"not a number",
       [](Story& s) { s.enterText("x").answer(IDOK); },
       "",
       {"Check Value | Enter a number from 1 to 3! | MB_OK|MB_ICONEXCLAMATION | main -> IDOK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Story story;
    story.file("web.idx", records(3));
    IndexSnapshot before;
    // The snapshot is taken in a step because the index is read during the run, and before the
    // menu command so that it holds the untouched state.
    story.closeAbout().check([&] { before = IndexSnapshot::now(); }).menu(201);
    c.steps(story);
    story.check([&] { EXPECT_TRUE(IndexSnapshot::now() == before); });
    EXPECT_EQ(story.run(), STILL_RUNNING);
    EXPECT_THAT(itemsShown(story), IsEmpty());
    EXPECT_EQ(story.cues(), std::string("11") + c.cues);
    EXPECT_THAT(story.boxes(), ElementsAreArray(c.boxes));
  }
}

TEST(ViewItem, GotoAsksWithTheCurrentNumberAndARejectedAnswerEndsTheView) {
  const std::string rejected =
      "Check Value | Enter a number from 1 to 3! | MB_OK|MB_ICONEXCLAMATION | main -> IDOK";
  // The click on 1009 or Alt+G adds one 1, an item shown for an accepted number two more, and EXIT
  // the 2. A refused answer stops after the first 1. Unlike at the first prompt, cancelling or
  // clearing the number here brings the box.
  const struct {
    const char* name;
    std::function<void(Story&)> steps;
    std::vector<int> shown;
    const char* cues;  // after the About box, the read and the first item's "11"
    std::vector<std::string> boxes;
  } cases[] = {
      {"a new number",
       [](Story& s) { s.click(1009).enterText("3").click(1010); },
       {2, 3},
       "1"
       "1"
       "1"
       "2",
       {}},
      {"the same number",
       [](Story& s) { s.altKey('g').enterText("2").altKey('x'); },
       {2, 2},
       "1"
       "1"
       "1"
       "2",
       {}},
      {"cleared and confirmed",
       [](Story& s) { s.click(1009).enterText("").answer(IDOK); },
       {2},
       "1",
       {rejected}},
      {"cancelled",
       [](Story& s) { s.click(1009).cancelInput().answer(IDOK); },
       {2},
       "1",
       {rejected}},
      {"out of range",
       [](Story& s) { s.click(1009).enterText("4").answer(IDOK); },
       {2},
       "1",
       {rejected}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Story story;
    story.file("web.idx", records(3));
    IndexSnapshot before;
    story.closeAbout().check([&] { before = IndexSnapshot::now(); });
    story.menu(201).enterText("2");
    c.steps(story);
    story.check([&] {
      EXPECT_EQ(platform::detail::activeDialog(), nullptr);
      EXPECT_TRUE(IndexSnapshot::now() == before);
    });
    EXPECT_EQ(story.run(), STILL_RUNNING);
    EXPECT_THAT(itemsShown(story), ElementsAreArray(c.shown));
    const std::vector<std::string> inputs = story.events("input");
    // Entry 0 is the first prompt, entry 1 the number entered there and entry 2 the prompt asked
    // from the dialog. The assertion stops the test before inputs[2] could read past the end.
    ASSERT_GE(inputs.size(), 3u);
    EXPECT_EQ(inputs[2], promptShown(3, "Enter Item #", "2", 1));
    EXPECT_EQ(story.cues(), std::string("11"
                                        "11") +
                                c.cues);
    EXPECT_THAT(story.boxes(), ElementsAreArray(c.boxes));
  }
}

TEST(ViewItem, TheChoiceListAndTheEmailIndexLeadThereToo) {
  Story story;
  story.file("web.idx", records(3));
  story.file("email.idx", record("Mail one", "one@example.org", "") + "\r\n" +
                              record("Mail two", "two@example.org", "") + "\r\n");
  IndexSnapshot before;
  story.closeAbout().check([&] { before = IndexSnapshot::now(); });
  // pick(2) takes the Item choice, which the choice record reports as 3. NEXT then leads from item
  // 1 to item 2.
  story.press('v').pick(2).enterText("1").click(1008).click(1010);
  // After the switch to the e-mail index the prompt must carry that index's title. PREV goes from
  // item 2 to item 1, and Alt+F4 leaves.
  story.menu(11).menu(201).enterText("2", "View Item [E-Mail Addresses]").click(1007).altF4();
  story.check([&] { EXPECT_TRUE(IndexSnapshot::now() == before); });
  EXPECT_EQ(story.run(), STILL_RUNNING);
  EXPECT_THAT(story.choices(), ElementsAre("VIEW|Inde&X|&Item -> 3"));
  std::vector<std::string> names;
  for (const std::string& line : story.events("shown")) {
    const std::size_t at = line.find("\t1004=");
    // The 6 skips the tab and "1004=". Eight characters hold "Mail two" exactly and "Site 1" with
    // two of its padding blanks.
    if (at != std::string::npos) names.push_back(line.substr(at + 6, 8));
  }
  EXPECT_THAT(names, ElementsAre("Site 1  ", "Site 2  ", "Mail two", "Mail one"));
}

TEST(ItemView, ATextThatNamesNoItemShowsNothing) {
  // The text goes straight to the dialog function, without the prompt's check, so that function
  // must turn it down itself. With 3 entries, 0 and 4 lie just outside the range.
  for (const char* text : {"0", "4", "", "x"}) {
    SCOPED_TRACE(text);
    Story story;
    story.file("web.idx", records(3));
    story.closeAbout().check(showItem(text));
    // No step closes a dialog here, so the call has to return by itself, and without adding a cue.
    EXPECT_EQ(story.run(), STILL_RUNNING);
    EXPECT_THAT(itemsShown(story), IsEmpty());
    EXPECT_EQ(story.cues(), "11");
  }
}
