// From Clipboard: the text waits in pendingAddress, and its scheme decides
// the message and the cue.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/index_store.h"
#include "entries/entry_dialog.h"
#include "harness.h"
#include "platform/system.h"
#include "platform/types.h"

using namespace flow;
using ::testing::ElementsAre;

// Runs the program under a scripted user to test the copying of addresses from and to the
// clipboard. A Story first collects its steps, run() then plays them, and the recorded messages,
// cues and input events are compared afterwards. State that changes on the way, such as
// pendingAddress, the clipboard and store, is set or read in check steps, which take their turn
// between the keys and menu picks. The expected cue strings begin with what start-up itself
// sounds: "1" without an index file, "11" when a web.idx is there.
TEST(FromClipboard, TheSchemeDecidesMessageAndCue) {
  const struct {
    std::string text;
    std::string message;
    std::string cue;
    std::string pending;
  } cases[] = {
      {"ftp://ftp.example.org/pub", "Retreived FTP from ClipBoard! (red, 35)", "1",
       "ftp://ftp.example.org/pub"},
      {"://nothing", "Retreived  from ClipBoard! (red, 35)", "1", "://nothing"},
      {"h\xc3\xa9://x", "Retreived H\xc3\x89 from ClipBoard! (red, 35)", "1", "h\xe9://x"},
      {"smith@example.org", "Incorrect format!!! (red, 35)", "2", "smith@example.org"},
      {"  http://a b\r\nline two  ", "Retreived   HTTP from ClipBoard! (red, 35)", "1",
       "  http://a b\r\nline two  "},
      {"\xe2\x82\xac://euro", "Retreived \xe2\x82\xac from ClipBoard! (red, 35)", "1",
       "\x80://euro"},
      // The text ends at its first NUL.
      {std::string("news://a\0\xe4\xb8\xad://b", 15), "Retreived NEWS from ClipBoard! (red, 35)",
       "1", "news://a"},
      {std::string("mail\0://x", 9), "Incorrect format!!! (red, 35)", "2", "mail"},
      {std::string("\0http://x", 9), "ClipBoard does NOT hold anything! (red, 35)", "2", ""},
  };
  // The scheme is what stands before "://", put in capitals with its blanks kept, so two leading
  // blanks give "Retreived   HTTP". The waiting text is not trimmed, but it is held in
  // Windows-1252: the three UTF-8 bytes of the euro sign wait as the one byte \x80. A text without
  // "://" sounds cue 2 and still waits.
  for (const auto& c : cases) {
    Story story;
    story.closeAbout().check([&] { platform::setClipboardText(c.text); }).menu(14).check([&] {
      EXPECT_EQ(pendingAddress, c.pending) << c.text;
    });
    story.run();
    EXPECT_THAT(story.messages(), ElementsAre(c.message)) << c.text;
    EXPECT_EQ(story.cues(), "1" + c.cue) << c.text;
  }
}

TEST(FromClipboard, AnEmptyClipboardClearsAWaitingText) {
  Story story;
  story.closeAbout()
      .check([] { platform::setClipboardText("http://first.example/"); })
      .press(14)  // Ctrl+N
      .check([] { platform::setClipboardText("mailto://second"); })
      .press(14)
      .check([] { EXPECT_EQ(pendingAddress, "mailto://second"); })
      .check([] { platform::setClipboardText(""); })
      .menu(14)
      .check([] { EXPECT_EQ(pendingAddress, ""); });
  story.run();
  EXPECT_THAT(story.messages(), ElementsAre("Retreived HTTP from ClipBoard! (red, 35)",
                                            "Retreived MAILTO from ClipBoard! (red, 35)",
                                            "ClipBoard does NOT hold anything! (red, 35)"));
  // Start-up sounds the first 1, the two texts with a scheme add 1 and 1, and the empty clipboard
  // adds 2.
  EXPECT_EQ(story.cues(), "1112");
}

// Windows-1252 has no byte for the character in this host name. The text is not kept with that
// character dropped: nothing waits afterwards.
TEST(FromClipboard, ATextAnIndexCannotHoldIsRefusedWhole) {
  Story story;
  story.closeAbout()
      .check([] { platform::setClipboardText("http://\xe4\xb8\xad.example/"); })
      .menu(14)
      .check([] { EXPECT_EQ(pendingAddress, ""); });
  story.run();
  EXPECT_THAT(story.messages(),
              ElementsAre("ClipBoard text holds characters an index cannot keep! (red, 35)"));
  EXPECT_EQ(story.cues(), "12");
}

TEST(ToClipboard, PutsTheTrimmedAddressOnTheClipboardWithoutACue) {
  Story story;
  story.file("web.idx", records(12));
  story.closeAbout()
      .check([] { platform::setClipboardText("before"); })
      .press(13)  // Enter
      .enterText("12", "ClipBoard [Web Sites]")
      .check([] {
        // With 12 records loaded, 12 is the highest number the prompt allows, so this also covers
        // the upper end of the range.
        EXPECT_EQ(platform::clipboardText().value_or(""), "http://www.example.org/12");
        EXPECT_EQ(store.workCount, 12);
      });
  story.run();
  EXPECT_THAT(story.messages().back(),
              "'http://www.example.org/12' now in ClipBoard (dark red, 35)");
  EXPECT_EQ(story.cues(), "11");  // the start-up read's only
  EXPECT_THAT(story.events("input"),
              ::testing::Contains(::testing::HasSubstr("[between 1 - 12]\tEnter Item #\t\t2")));
}

// Putting "before" on the clipboard first makes a wrong copy visible. An empty number brings up a
// box to be answered; item 3 is within the range of three records but has no address, so it gives
// a message instead.
TEST(ToClipboard, ANumberOutOfRangeOrAnEmptyAddressChangesNothing) {
  Story story;
  story.file("web.idx", records(2) + record("No address", "", "") + "\r\n");
  story.closeAbout()
      .check([] { platform::setClipboardText("before"); })
      .menu(13)
      .enterText("")
      .answer(IDOK)
      .menu(13)
      .enterText("3")
      .check([] { EXPECT_EQ(platform::clipboardText().value_or(""), "before"); })
      .press('e')
      .menu(13);
  story.run();
  EXPECT_THAT(story.messages(),
              ::testing::IsSupersetOf({"Item #3 has no address! (red, 35)",
                                       "ClipBoard - No E-MAIL data in Memory! (red, 54)"}));
}

// An old file may hold a NUL inside an Address: the text ends there.
TEST(ToClipboard, AnAddressEndsAtItsFirstNul) {
  Story story;
  // The explicit length keeps the bytes after the NUL: 17 for the address, 2 blanks, the NUL and 4
  // for "tail" make 24. The cut has to come before the trimming, or the two blanks would no longer
  // stand at the end and would stay.
  story.file("web.idx",
             record("Nul inside", std::string("http://a.example/  \0tail", 24), "") + "\r\n");
  story.closeAbout().menu(13).enterText("1").check(
      [] { EXPECT_EQ(platform::clipboardText().value_or(""), "http://a.example/"); });
  story.run();
  EXPECT_EQ(story.messages().back(), "'http://a.example/' now in ClipBoard (dark red, 35)");
}
