// Input: the entry dialog, its answers by button, key and right button, and
// what is stored: the duplicate rules of each kind, a waiting clipboard
// text, a full index.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "core/ansi.h"
#include "core/index_store.h"
#include "entries/entry_dialog.h"
#include "harness.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/types.h"
#include "platform/window.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

const std::string WEB_TITLE = "LinkDex v3.3 - INPUT [Web Sites]";

// Only the first countOf(kind) elements are entries in use, so the rest of the container is left
// out. The result is a copy, which later changes to the index do not touch.
std::vector<std::string> entriesNow(IndexKind kind) {
  const auto& entries = entriesOf(kind);
  return {entries.begin(), entries.begin() + countOf(kind)};
}

// The mark overwrites the first character and the length stays the same, so Smith keeps only mith
// after the mark. The string must not be empty. The argument is a copy, so the caller's entry is
// unchanged.
std::string deleted(std::string entry) {
  entry[0] = static_cast<char>(DELETED_MARK);
  return entry;
}

}  // namespace

TEST(Input, OnAnEmptyIndexTheDialogShowsItemOneWithTheFocusOnName) {
  Story story;
  RECT client{};
  int focus = 0;
  // With no index file, 'i' first asks a question, hence the IDYES. Focus and size are read before
  // any typing and while the dialog is up, since it is gone after OK.
  story.closeAbout().press('i').answer(IDYES).check([&] {
    focus = GetDlgCtrlID(GetFocus());
    client = GetClientRect(entryDialog());
  });
  story.type(NAME_FIELD_ID, "First").type(ADDRESS_FIELD_ID, "http://first.example/");
  story.type(WHAT_FIELD_ID, "a note").click(IDOK);
  story.run();
  // The trace line is written as the dialog appears, so the three edit fields are still empty; #1
  // is the number the new entry would get.
  EXPECT_THAT(story.events("shown"),
              ::testing::Contains("shown\tdialog\t" + WEB_TITLE +
                                  "\t1000= #1\t1001=Name:\t1002=Address:\t1003=What?:\t1004=\t"
                                  "1005=\t1006=\t1=OK\t2=Cancel"));
  EXPECT_EQ(focus, NAME_FIELD_ID);
  EXPECT_EQ(client.right, 360);
  EXPECT_EQ(client.bottom, 220);
  EXPECT_THAT(entriesNow(IndexKind::Web),
              ElementsAre(record("First", "http://first.example/", "a note")));
  EXPECT_TRUE(store.webModified);
  EXPECT_EQ(app.commandName, "INPUT [Web Sites]");
  EXPECT_THAT(story.messages(), IsEmpty());
  EXPECT_EQ(entryDialog(), nullptr);
}

TEST(Input, TheEmailDialogSaysSoAndCountsOnFromTheIndex) {
  Story story;
  story.file("email.idx", records(3));
  story.closeAbout().press('e').press('i').click(IDCANCEL);
  story.run();
  EXPECT_THAT(story.events("closed"),
              ElementsAre(::testing::StartsWith(
                  "closed\tdialog\tLinkDex v3.3 - INPUT [E-Mail Addresses]\t1000= #4\t")));
}

// What the typed fields become: stored as typed, refused as a duplicate of
// the kind's rule, or refused as incomplete.
TEST(Input, StoresOrRefusesByTheRulesOfItsKind) {
  // The entry already in the index for the e-mail cases; web below serves the Web cases. A Web
  // duplicate needs only an equal Address, an e-mail duplicate an equal Name and Address. So a
  // deleted Web entry still matches by its Address, while for a deleted e-mail entry the Name
  // given must begin with the deletion mark too.
  const std::string stored = record("Smith", "smith@example.org", "work");
  const std::string web = record("Site", "http://www.example.org/", "");
  const struct Case {
    const char* title;
    IndexKind kind;
    std::string before;  // the kind's index file
    std::string name, address, what;
    // There are three states: nullptr when stored, a text when refused with a message box, and an
    // empty string when refused without a box, as for a missing Name or Address. Hence c.box alone
    // tells a refusal, and c.box && *c.box tells that a box is due.
    const char* box;  // the refusal's text, or nullptr when stored
    std::vector<std::string> after;
  } cases[] = {
      {"a spaces-only Name counts as present",
       IndexKind::Web,
       web,
       "   ",
       "http://a/",
       "x",
       nullptr,
       {web, record("   ", "http://a/", "x")}},
      {"Web: an Address in other letter case is new",
       IndexKind::Web,
       web,
       "Other",
       "HTTP://www.example.org/",
       "",
       nullptr,
       {web, record("Other", "HTTP://www.example.org/", "")}},
      {"Web: the same Address under another Name is a duplicate",
       IndexKind::Web,
       web,
       "Other",
       "http://www.example.org/",
       "else",
       "This WEB SITE already exists!",
       {web}},
      {"Web: a deleted entry takes part",
       IndexKind::Web,
       deleted(web),
       "Site",
       "http://www.example.org/",
       "",
       "This WEB SITE already exists!",
       {deleted(web)}},
      {"E-mail: the same Address under another Name is new",
       IndexKind::Email,
       stored,
       "Jones",
       "smith@example.org",
       "",
       nullptr,
       {stored, record("Jones", "smith@example.org", "")}},
      {"E-mail: Name and Address equal is a duplicate",
       IndexKind::Email,
       stored,
       "Smith",
       "smith@example.org",
       "home",
       "This E-MAIL ADDRESS already exists!",
       {stored}},
      {"E-mail: a deleted entry takes part",
       IndexKind::Email,
       deleted(stored),
       deleted("Smith"),
       "smith@example.org",
       "",
       "This E-MAIL ADDRESS already exists!",
       {deleted(stored)}},
      {"an empty Name is refused", IndexKind::Web, web, "", "http://b/", "x", "", {web}},
      {"an empty Address is refused", IndexKind::Web, web, "Name", "", "x", "", {web}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Story story;
    const bool email = c.kind == IndexKind::Email;
    story.file(email ? "email.idx" : "web.idx", c.before + "\r\n");
    story.closeAbout();
    if (email) story.press('e');
    story.press('i');
    // A name with the deletion mark cannot be typed; it is pasted as its character.
    if (!c.name.empty()) story.setText(NAME_FIELD_ID, ansiToUtf8(c.name));
    if (!c.address.empty()) story.type(ADDRESS_FIELD_ID, c.address);
    if (!c.what.empty()) story.type(WHAT_FIELD_ID, c.what);
    story.click(IDOK);
    // The answer step is added only when a box is due, because a modal step that never meets its
    // box fails the story.
    if (c.box && *c.box) story.answer(IDOK, c.box);
    story.check([&] { EXPECT_THAT(entriesNow(c.kind), ::testing::ElementsAreArray(c.after)); });
    story.run();
    const bool refused = c.box != nullptr;
    // A refusal ends in a single cue 2, and 112 does not match the 1122 of a cancel. A stored
    // entry ends in 11 with no 2 after it.
    EXPECT_THAT(story.cues(), EndsWith(refused ? "112" : "11"));
    EXPECT_EQ(countOf(c.kind), static_cast<int>(c.after.size()));
    EXPECT_EQ(modifiedOf(c.kind), !refused);
    if (c.box && *c.box) {
      EXPECT_THAT(story.boxes(), ElementsAre(std::string("LinkDex v3.3 | ") + c.box +
                                             " | MB_OK|MB_ICONINFORMATION | main -> IDOK"));
    } else {
      EXPECT_THAT(story.boxes(), IsEmpty());
    }
    EXPECT_THAT(story.messages(),
                ::testing::Not(::testing::Contains(::testing::HasSubstr("INPUT"))));
  }
}

// Every answer but OK cancels, and a cancel sounds cue 2 twice; the keys
// show their button pressed for a moment.
TEST(Input, AnswersByButtonKeyAndRightButton) {
  const struct Case {
    const char* title;
    // Adds steps to the story instead of acting at once, so a case can take several. Alt+X answers
    // nothing, so a click on OK has to follow it to close the dialog.
    std::function<void(Story&)> answer;
    bool stored;
    // Each line holds a button id and its state, where 1 is OK and 2 is Cancel. Mouse clicks leave
    // the list empty, while Alt+F4 shows Cancel's button.
    std::vector<std::string> buttons;  // the pressed look of a key's button
  } cases[] = {
      {"OK", [](Story& s) { s.click(IDOK); }, true, {}},
      {"Cancel", [](Story& s) { s.click(IDCANCEL); }, false, {}},
      {"Alt+O", [](Story& s) { s.altKey('o'); }, true, {"1\tdown", "1\tup"}},
      {"Alt+C", [](Story& s) { s.altKey('c'); }, false, {"2\tdown", "2\tup"}},
      {"Alt+F4", [](Story& s) { s.altF4(); }, false, {"2\tdown", "2\tup"}},
      {"another Alt key", [](Story& s) { s.altKey('x').click(IDOK); }, true, {}},
      {"the right button on a field",
       [](Story& s) { s.rightPress(NAME_FIELD_ID).releaseButtons(); },
       false,
       {}},
      {"the right button on the main window",
       [](Story& s) { s.check([] { PostMessage(app.mainWindow, WM_RBUTTONDOWN, 0, 0); }); },
       false,
       {}},
      {"a clock tick, then OK", [](Story& s) { s.tick().click(IDOK); }, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Story story;
    story.file("web.idx", records(2));
    // Name and Address are filled and A is a new Address, so OK can store; the count then tells
    // the answers apart, 3 after OK and 2 after a cancel.
    story.closeAbout().press('i').type(NAME_FIELD_ID, "N").type(ADDRESS_FIELD_ID, "A");
    c.answer(story);
    story.check([] { EXPECT_EQ(entryDialog(), nullptr); });
    story.run();
    EXPECT_EQ(countOf(IndexKind::Web), c.stored ? 3 : 2);
    EXPECT_THAT(story.cues(), EndsWith(c.stored ? "111" : "1122"));
    std::vector<std::string> buttons;
    for (const std::string& line : story.events("button")) {
      buttons.push_back(line.substr(std::string("button\t" + WEB_TITLE + "\t").size()));
    }
    EXPECT_EQ(buttons, c.buttons);
  }
}

TEST(Input, TheRightButtonCancelsOnlyOnceItIsReleased) {
  Story story;
  story.file("web.idx", records(2));
  bool upWhileHeld = false;
  story.closeAbout().press('i').type(NAME_FIELD_ID, "N").type(ADDRESS_FIELD_ID, "A").rightPress();
  // This check falls between press and release: the dialog must still stand while the button is
  // held, so the press alone cannot have cancelled it.
  story.check([&] { upWhileHeld = entryDialog() != nullptr && mouseButtonsDown(); });
  story.releaseButtons().check([] { EXPECT_EQ(entryDialog(), nullptr); });
  story.run();
  EXPECT_TRUE(upWhileHeld);
  EXPECT_EQ(countOf(IndexKind::Web), 2);
  EXPECT_THAT(story.cues(), EndsWith("122"));
}

// A text From Clipboard left waiting fills the Address field once; beyond 60
// characters it runs on into the What? slot, and a line break becomes a space.
TEST(Input, AWaitingClipboardTextFillsTheAddress) {
  const std::string seventy = "http://www.example.org/" + std::string(47, 'x');
  ASSERT_EQ(seventy.size(), 70u);
  // In the first case characters 0 to 59 fill Address and the last ten land at the start of What?.
  // The typed ab replaces the first two of those, leaving the eight from position 62 on. In the
  // second, CR LF together give one space, as do a lone LF and a lone CR.
  const struct Case {
    const char* title;
    std::string clipboard;
    std::string what;
    std::string shownAddress;
    std::string entry;
  } cases[] = {
      {"70 characters run into What?", seventy, "ab", seventy,
       record("N", seventy.substr(0, 60), "ab" + seventy.substr(62))},
      {"line breaks become spaces", "http://a\r\nb\nc\rd", "", "http://a b c dy",
       record("N", "http://a b c dy", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Story story;
    story.file("web.idx", records(1));
    story.closeAbout().check([&] { platform::setClipboardText(c.clipboard); }).menu(14);
    // The limit of 60 keeps the longer text but takes no more.
    story.press('i').check([] { EXPECT_EQ(pendingAddress, ""); }).type(NAME_FIELD_ID, "N");
    // The y is refused after 70 characters but accepted after the 14 of the second text, which is
    // why only that expected entry ends in y.
    story.type(ADDRESS_FIELD_ID, "y");
    if (!c.what.empty()) story.type(WHAT_FIELD_ID, c.what);
    story.click(IDOK);
    // Taken by the first dialog: the next one starts empty.
    story.press('i').click(IDCANCEL);
    story.run();
    // Two dialogs closed, in this order: the empty field of the second shows that the waiting text
    // was used up by the first.
    EXPECT_THAT(story.events("closed"),
                ElementsAre(::testing::HasSubstr("\t1005=" + c.shownAddress + "\t"),
                            ::testing::HasSubstr("\t1005=\t")));
    EXPECT_THAT(entriesNow(IndexKind::Web), ElementsAre(::testing::_, c.entry));
  }
}

TEST(Input, TypedFieldsStopAtTheirLimits) {
  Story story;
  story.file("web.idx", records(1));
  std::vector<std::size_t> lengths;
  story.closeAbout().press('i').type(NAME_FIELD_ID, std::string(65, 'n'));
  story.type(ADDRESS_FIELD_ID, std::string(65, 'a')).type(WHAT_FIELD_ID, std::string(125, 'w'));
  story.check([&] {
    for (int id : {NAME_FIELD_ID, ADDRESS_FIELD_ID, WHAT_FIELD_ID})
      lengths.push_back(GetDlgItemText(entryDialog(), id).size());
  });
  // A short What? shows where a longer Address would run on.
  story.setText(WHAT_FIELD_ID, "w").click(IDOK);
  story.run();
  EXPECT_THAT(lengths, ElementsAre(60u, 60u, 120u));
  // The parts make up one whole record: 60 + 60 + 1 + 119 = 240. Had the Address kept all 65 typed
  // characters, some of its a's would follow the w.
  EXPECT_EQ(entriesNow(IndexKind::Web).back(),
            std::string(60, 'n') + std::string(60, 'a') + "w" + std::string(119, ' '));
}

TEST(Input, ACharacterAnEntryCannotHoldIsRefusedAsItIsTyped) {
  Story story;
  story.file("web.idx", records(1));
  story.closeAbout().press('i').type(NAME_FIELD_ID, "Caf\u00e9 \u4e2d\u20ac");
  story.type(ADDRESS_FIELD_ID, "http://caf\u00e9/").click(IDOK);
  story.run();
  // The accented e and the euro sign become the single bytes E9 and 80 of the Windows ANSI code
  // page. The Chinese character has no byte there and is left out without stopping the keys after
  // it.
  EXPECT_EQ(entriesNow(IndexKind::Web).back(), record("Caf\xe9 \x80", "http://caf\xe9/", ""));
}

TEST(Input, AFullIndexStoresNothingAndSaysSo) {
  Story story;
  platform::seams().freeMemory = 2000000;  // room for 2000 + 1
  // Fills the 2001 places exactly, so the dialog still opens and the refusal comes only when OK
  // tries to store.
  story.file("web.idx", records(2001));
  story.closeAbout().press('i').type(NAME_FIELD_ID, "N").type(ADDRESS_FIELD_ID, "A").click(IDOK);
  story.run();
  EXPECT_EQ(countOf(IndexKind::Web), 2001);
  EXPECT_EQ(story.messages().back(), "INPUT - index is full! (red, 35)");
  // One cue 2, as for the other refusals, though here the report is a drawn message and not a box.
  EXPECT_THAT(story.cues(), EndsWith("112"));
  EXPECT_EQ(entryDialog(), nullptr);
}
