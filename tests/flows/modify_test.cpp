// Modify: the search prompt, the walk in index order with one entry dialog
// per match, what Yes stores, how the walk ends and what it reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "entries/entry_dialog.h"
#include "harness.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Both presented() and the button events are matched against this caption, so if the dialog's
// title changes, presented() returns an empty list rather than a wrong one.
const std::string MODIFY_TITLE = "LinkDex v3.3 - Modify";
const std::string PROMPT_TITLE = "Modify [Web Sites]";

// Copies only the first countOf(kind) elements, so slots past the count never take part in a
// comparison with the expected records.
std::vector<std::string> entriesNow(IndexKind kind) {
  const auto& entries = entriesOf(kind);
  return {entries.begin(), entries.begin() + countOf(kind)};
}

// Every record, the last one included, ends in CR LF, so the text can be written to the story's
// folder as a whole index file.
std::string lines(const std::vector<std::string>& records) {
  std::string out;
  for (const std::string& r : records) out += r + "\r\n";
  return out;
}

// The item numbers of the dialogs shown, in order.
std::vector<std::string> presented(const Story& story) {
  std::vector<std::string> out;
  for (const std::string& line : story.events("shown")) {
    // The head ends right after the number sign, so the item number runs from there to the next
    // tab: a line going on with "1000= #2", a tab and "1001=Name:" yields "2". Dialogs with
    // another title do not match and are left out.
    const std::string head = "shown\tdialog\t" + MODIFY_TITLE + "\t1000= #";
    if (line.rfind(head, 0) == 0)
      out.push_back(line.substr(head.size(), line.find('\t', head.size()) - head.size()));
  }
  return out;
}

std::vector<std::string> progress(const Story& story) {
  std::vector<std::string> out;
  for (const std::string& m : story.messages()) {
    if (m.rfind("CheckIng", 0) == 0) out.push_back(m);
  }
  return out;
}

// The tests lean on the letters in these records: "eta.ex" occurs only in Beta's address, and the
// Name Epsilon has no a although its address has one.
const std::vector<std::string> FIVE = {
    record("Alpha", "http://alpha.example/", "first"),
    record("Beta", "http://beta.example/", "second"),
    record("Gamma", "http://gamma.example/", "third"),
    record("Delta", "http://delta.example/", "fourth"),
    record("Epsilon", "http://epsilon.example/", "fifth"),
};

}  // namespace

TEST(Modify, StarPresentsEveryEntryInOrderWithItsFieldsTrimmed) {
  Story story;
  story.file("web.idx", lines(FIVE));
  // The steps are only queued here and take place inside run(). This test goes through the m key
  // and its first choice, while others give menu command 220 directly; both search the Name.
  story.closeAbout().press('m').pick(1).enterText("*", PROMPT_TITLE);
  int focus = 0;
  // Focus can only be read while the first dialog is up, so it is captured by a step queued
  // between the prompt and the first No and compared after the run.
  story.check([&] { focus = GetDlgCtrlID(GetFocus()); });
  for (int i = 0; i < 5; ++i) story.click(IDNO);
  story.run();
  EXPECT_THAT(presented(story), ElementsAre("1", "2", "3", "4", "5"));
  // The records are padded to fixed widths, yet the fields appear without the padding: Beta's Name
  // arrives as "Beta" and not as 60 characters.
  EXPECT_THAT(story.events("shown"),
              ::testing::Contains("shown\tdialog\t" + MODIFY_TITLE +
                                  "\t1000= #2\t1001=Name:\t1002=Address:\t1003=What?:\t1004=Beta\t"
                                  "1005=http://beta.example/\t1006=second\t6=Yes\t7=No\t3=Abort"));
  EXPECT_EQ(focus, NAME_FIELD_ID);
  EXPECT_THAT(
      progress(story),
      ElementsAre("CheckIng ... File #1 (dark red, 0)", "CheckIng ... File #2 (dark red, 0)",
                  "CheckIng ... File #3 (dark red, 0)", "CheckIng ... File #4 (dark red, 0)",
                  "CheckIng ... File #5 (dark red, 0)"));
  EXPECT_EQ(story.messages().back(), "5 matches to * found! (blue, 18)");
  // Prompt, then one cue when each entry is presented and one for its No.
  EXPECT_THAT(story.cues(), EndsWith("1" + std::string(10, '1')));
  // Answering No throughout changes nothing but still marks the index modified.
  EXPECT_EQ(entriesNow(IndexKind::Web), FIVE);
  EXPECT_TRUE(store.webModified);
  EXPECT_EQ(entryDialog(), nullptr);
  // The read at start-up, then the walk: the arrow only while a dialog is up.
  std::vector<std::string> cursors = {"cursor\thourglass", "cursor\tarrow", "cursor\thourglass"};
  // Each of the five dialogs adds an arrow when it opens and an hourglass when the walk goes on,
  // which makes 3 + 10 + 1 = 14 cursor changes with the closing arrow.
  for (int i = 0; i < 5; ++i) {
    cursors.insert(cursors.end(), {"cursor\tarrow", "cursor\thourglass"});
  }
  cursors.push_back("cursor\tarrow");
  EXPECT_EQ(story.events("cursor"), cursors);
}

// However the walk is ended on the third match, what came before stays and
// nothing after it is looked at.
TEST(Modify, AbortOnTheThirdMatchKeepsEarlierChanges) {
  // The buttons field holds the traced presses of button 3, Abort. Alt+A and Alt+F4 show it going
  // down and up, while a click step and the right mouse button leave no such trace.
  const struct Case {
    const char* title;
    std::function<void(Story&)> abort;
    std::vector<std::string> buttons;
  } cases[] = {
      {"Abort", [](Story& s) { s.click(IDABORT); }, {}},
      {"Alt+A", [](Story& s) { s.altKey('a'); }, {"3\tdown", "3\tup"}},
      {"Alt+F4", [](Story& s) { s.altF4(); }, {"3\tdown", "3\tup"}},
      {"the right button", [](Story& s) { s.rightPress(ADDRESS_FIELD_ID).releaseButtons(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Story story;
    story.file("web.idx", lines(FIVE));
    // The first match is changed and stored, the second is answered No, and the third is the one
    // each case ends in its own way.
    story.closeAbout().menu(220).enterText("*").setText(WHAT_FIELD_ID, "changed").click(IDYES);
    story.click(IDNO);
    c.abort(story);
    story.run();
    EXPECT_THAT(presented(story), ElementsAre("1", "2", "3"));
    EXPECT_EQ(progress(story).size(), 3u);
    // The match on which the walk was ended is counted too, so the report says 3 although only two
    // were answered with Yes or No.
    EXPECT_EQ(story.messages().back(), "3 matches to * found! (blue, 18)");
    // The prompt gives 1, each of the first two matches gives 11, and the third gives 1 when
    // presented and 2 when the walk is ended.
    EXPECT_THAT(story.cues(), EndsWith("1"
                                       "11"
                                       "11"
                                       "12"));
    // Only the first record differs, which shows that ending the walk neither undoes the earlier
    // Yes nor stores the third dialog's fields.
    std::vector<std::string> expected = FIVE;
    expected[0] = record("Alpha", "http://alpha.example/", "changed");
    EXPECT_EQ(entriesNow(IndexKind::Web), expected);
    EXPECT_TRUE(store.webModified);
    std::vector<std::string> buttons;
    for (const std::string& line : story.events("button"))
      buttons.push_back(line.substr(("button\t" + MODIFY_TITLE + "\t").size()));
    EXPECT_EQ(buttons, c.buttons);
  }
}

// What Yes stores from the fields: trimmed texts, and an emptied Name
// keeps the old one behind the deletion mark.
TEST(Modify, YesStoresTheFieldsTrimmed) {
  // In the deleted cases the mark replaces the first letter, so "Smith" leaves the mark, "mith"
  // and 55 spaces, 60 characters in all. Dropping the first 60 characters of a record with an
  // empty Name supplies the rest, from the Address on.
  const struct Case {
    const char* title;
    std::string before;
    std::function<void(Story&)> edit;
    std::string after;
  } cases[] = {
      {"unchanged fields lose their leading spaces",
       record("  Smith", "  http://smith.example/", " note"), [](Story&) {},
       record("Smith", "http://smith.example/", "note")},
      {"an emptied Name marks the entry deleted", record("Smith", "http://smith.example/", "x"),
       [](Story& s) { s.setText(NAME_FIELD_ID, "").setText(ADDRESS_FIELD_ID, " http://new/ "); },
       "\xfbmith" + std::string(55, ' ') + record("", "http://new/", "x").substr(60)},
      {"a Name of spaces counts as emptied", record("Smith", "http://smith.example/", ""),
       [](Story& s) { s.setText(NAME_FIELD_ID, "   "); },
       "\xfbmith" + std::string(55, ' ') + record("", "http://smith.example/", "").substr(60)},
      {"empty Address and What? are stored as spaces", record("Smith", "http://smith/", "x"),
       [](Story& s) { s.setText(ADDRESS_FIELD_ID, "").setText(WHAT_FIELD_ID, ""); },
       record("Smith", "", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Story story;
    // The record under test stands between two that do not match, so a store to the wrong position
    // would show up in a neighbour.
    story.file("web.idx", lines({FIVE[0], c.before, FIVE[1]}));
    story.closeAbout().menu(220).enterText("smith");
    // The edit has to be queued after the prompt is answered and before Yes, because that is when
    // the dialog is open.
    c.edit(story);
    story.click(IDYES);
    story.run();
    EXPECT_THAT(entriesNow(IndexKind::Web), ElementsAre(FIVE[0], c.after, FIVE[1]));
    EXPECT_EQ(story.messages().back(), "1 matches to SMITH found! (blue, 18)");
  }
}

TEST(Modify, TheSearchIgnoresLetterCaseAndReportsTheKeyInCapitals) {
  Story story;
  // Jones has "smith" only in its address and is not presented, so command 220 looks at the Name
  // alone.
  story.file("web.idx", lines({FIVE[0], record("SMITH & Co", "http://smith.example/", ""),
                               record("Jones", "http://smithy.example/", "")}));
  story.closeAbout().menu(220).enterText("smith").click(IDNO);
  story.run();
  EXPECT_THAT(presented(story), ElementsAre("2"));
  EXPECT_EQ(story.messages().back(), "1 matches to SMITH found! (blue, 18)");
}

TEST(Modify, KeysAnswerWithTheButtonShownPressed) {
  Story story;
  story.file("web.idx", lines(FIVE));
  int focus = 0;
  // Command 221 searches the Address, and the dialog then opens with the focus in that field
  // instead of the Name. The mixed case of the text shows that case is ignored here as well.
  story.closeAbout().menu(221).enterText("ETA.ex").check([&] { focus = GetDlgCtrlID(GetFocus()); });
  story.setText(ADDRESS_FIELD_ID, "http://b.example/").tick().altKey('y');
  story.run();
  EXPECT_EQ(focus, ADDRESS_FIELD_ID);
  EXPECT_THAT(presented(story), ElementsAre("2"));
  EXPECT_EQ(entriesNow(IndexKind::Web)[1], record("Beta", "http://b.example/", "second"));
  // A single dialog is shown, so the whole trace is one press and one release of button 6, Yes.
  EXPECT_THAT(story.events("button"), ElementsAre("button\t" + MODIFY_TITLE + "\t6\tdown",
                                                  "button\t" + MODIFY_TITLE + "\t6\tup"));
  EXPECT_EQ(story.messages().back(), "1 matches to ETA.EX found! (blue, 18)");
}

TEST(Modify, AltNGoesOnToTheNextMatch) {
  Story story;
  story.file("web.idx", lines(FIVE));
  // Four answers are enough. Epsilon's address does contain an a, so this also fails if the search
  // reaches beyond the Name.
  story.closeAbout().menu(220).enterText("a").altKey('n').altKey('n').altKey('n').altKey('n');
  story.run();
  // Alpha, Beta, Gamma, Delta hold an a; Epsilon does not.
  EXPECT_THAT(presented(story), ElementsAre("1", "2", "3", "4"));
  // Four dialogs with one press and one release of the No button each make 8 events.
  EXPECT_EQ(story.events("button").size(), 8u);
  EXPECT_EQ(story.messages().back(), "4 matches to A found! (blue, 18)");
}

TEST(Modify, NothingFoundOrNothingAskedChangesNothing) {
  const struct Case {
    const char* title;
    std::function<void(Story&)> ask;
    std::vector<std::string> messages;
  } cases[] = {
      {"no match", [](Story& s) { s.enterText("zzz"); }, {"No matches found! (red, 18)"}},
      {"an empty text", [](Story& s) { s.enterText(""); }, {}},
      {"the prompt cancelled", [](Story& s) { s.cancelInput(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Story story;
    story.file("web.idx", lines(FIVE));
    story.closeAbout().menu(220);
    c.ask(story);
    story.run();
    std::vector<std::string> results;
    for (const std::string& m : story.messages()) {
      // Progress lines and messages that begin with the index's file name are left out, so that
      // only what the search itself reports is compared.
      if (m.rfind("CheckIng", 0) != 0 && m.rfind("WEB.IDX", 0) != 0) results.push_back(m);
    }
    EXPECT_EQ(results, c.messages);
    EXPECT_THAT(story.cues(), EndsWith("12"));
    EXPECT_EQ(entriesNow(IndexKind::Web), FIVE);
    // The index is marked modified only once a match has been presented: a walk answered with No
    // throughout sets the flag, while these three cases leave it clear.
    EXPECT_FALSE(store.webModified);
    EXPECT_THAT(presented(story), IsEmpty());
  }
}

TEST(Modify, AWaitingClipboardTextIsTakenAndReplacedByTheEntrysAddress) {
  Story story;
  story.file("web.idx", lines(FIVE));
  story.closeAbout().check([] { platform::setClipboardText("http://clipboard.example/"); });
  story.menu(14).menu(220).enterText("beta").click(IDNO);
  story.check([] { EXPECT_EQ(pendingAddress, ""); });
  // The next Input starts with an empty Address: the text is gone.
  story.press('i').click(IDCANCEL);
  story.run();
  // The first dialog closed is Modify, showing Beta's own address, and the second is Input. The
  // tabs on both sides of "1005=" make sure that its Address is really empty and not merely cut
  // short.
  EXPECT_THAT(story.events("closed"),
              ElementsAre(HasSubstr("\t1005=http://beta.example/\t"), HasSubstr("\t1005=\t")));
}

TEST(Modify, TheEmailIndexIsWalkedAndMarked) {
  Story story;
  story.file("email.idx", lines({record("Smith", "smith@example.org", "")}));
  // The e key switches to the e-mail index first, so the prompt carries that index's name and only
  // its flag is set by the walk.
  story.closeAbout().press('e').menu(221).enterText("@", "Modify [E-Mail Addresses]").click(IDNO);
  story.run();
  EXPECT_EQ(story.messages().back(), "1 matches to @ found! (blue, 18)");
  EXPECT_TRUE(store.emailModified);
  EXPECT_FALSE(store.webModified);
}

TEST(Modify, AWalkStoppedWhileADialogIsUpLeavesTheIndexInPlace) {
  Story story;
  story.file("web.idx", lines(FIVE));
  // No step answers the second dialog, so the run ends with the walk still open. The first change
  // is there all the same, because each Yes stores its entry at once and not at the end of the
  // walk.
  story.closeAbout().menu(220).enterText("*").setText(NAME_FIELD_ID, "First").click(IDYES);
  // The story ends while the second entry is presented.
  EXPECT_EQ(story.run(), STILL_RUNNING);
  std::vector<std::string> expected = FIVE;
  expected[0] = record("First", "http://alpha.example/", "first");
  EXPECT_EQ(entriesNow(IndexKind::Web), expected);
}
