// The scripted user on a dialog from a control table: a small dialog, run
// inside the program the way a command runs one (its own loop over
// GetMessage), is typed into, clicked, and answered by keys and the right
// button; a step that cannot act names the dialog and the control.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/types.h"
#include "screen/colors.h"

using namespace flow;
using ::testing::ElementsAre;

namespace {

// Runs a small dialog inside a check step and lets the steps that follow act on it while its loop
// waits for input. The loop turns the first message that counts as an answer into a text, adds
// what the edit field held, and destroys the dialog, which lets the check step return. The tests
// compare these texts and the recorded "shown" and "closed" events. The last test gives the dialog
// steps it cannot carry out and expects the failure to name the place.
constexpr UINT CHILD = WS_CHILD | WS_VISIBLE;

// The two buttons have no text of their own here, yet they are recorded as "1=OK" and "2=Cancel",
// their ids being IDOK and IDCANCEL.
const ControlDef SMALL[] = {
    {1000, ControlKind::Static, "Small one", 10, 5, 100, 16, CHILD | SS_LEFT},
    {1004, ControlKind::Edit, "", 10, 30, 200, 18, CHILD | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {IDOK, ControlKind::Button, "", 20, 60, 64, 40, CHILD | WS_TABSTOP},
    {IDCANCEL, ControlKind::Button, "", 120, 60, 64, 40, CHILD | WS_TABSTOP},
};

// Builds the dialog, runs its loop until something answers it, and says what
// did and what the field held.
std::string runSmallDialog(UINT style = WS_BORDER | DS_MODALFRAME) {
  HWND dialog = createDialogWindow("Small", 100, 100, 240, 120, style, WS_EX_DLGMODALFRAME, nullptr,
                                   CLR_LIGHT_GREY, SMALL);
  SendMessage(GetDlgItem(dialog, 1004), EM_LIMITTEXT, 8, 0);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, 1004));
  std::string answer;
  while (answer.empty()) {
    MSG msg;
    // The script gets its turn while the program waits here, so a loop that did not come back to
    // GetMessage would leave the next step unplayed.
    GetMessage(msg);
    DispatchMessage(msg);
    switch (msg.message) {
      case WM_COMMAND:
        // A button's command is taken from the queue with the button id in wParam. Commands for
        // other windows do not end the loop.
        if (msg.hwnd == dialog) answer = "button " + std::to_string(msg.wParam);
        break;
      case WM_SYSCHAR:
        answer = std::string("Alt+") + static_cast<char>(msg.wParam);
        break;
      case WM_SYSKEYDOWN:
        // Other keys held with Alt fall through here; a letter is answered by WM_SYSCHAR.
        if (msg.wParam == VK_F4) answer = "Alt+F4";
        break;
      case WM_SYSCOMMAND:
        if (msg.wParam == SC_CLOSE) answer = "close";
        break;
      case WM_RBUTTONDOWN:
        // The answer is set only after the release, so the dialog stays up while the button is
        // held. This is a second place where the program waits and the script can act.
        waitUntilButtonsUp();
        answer = msg.hwnd == dialog ? "right button" : "right button on a control";
        break;
      default:
        break;
    }
  }
  // The field has to be read before DestroyWindow, which takes the controls away with the dialog.
  const std::string text = GetDlgItemText(dialog, 1004);
  DestroyWindow(dialog);
  return answer + ": " + text;
}

}  // namespace

TEST(DialogSteps, TypingPastingAndClickingReachTheDialog) {
  Story story;
  std::string first, second;
  story.closeAbout().check([&] { first = runSmallDialog(); });
  // Typed keys: a character Windows-1252 lacks is refused, the limit of 8 holds.
  story.type(1004, "h\u00e9llo \u4e2d!").type(1004, "xyz").click(IDOK);
  story.check([&] { second = runSmallDialog(); });
  story.setText(1004, "pasted").setText(1004, "pasted \u4e2d").click(IDCANCEL);
  story.run();
  EXPECT_EQ(first, "button 1: h\u00e9llo !x");
  // The second setText leaves "pasted" in place: a paste with a character that Windows-1252 lacks
  // is refused whole. Dropping just that character would have left a blank at the end.
  EXPECT_EQ(second, "button 2: pasted");
  EXPECT_THAT(story.events("shown"),
              ElementsAre(::testing::StartsWith("shown\tabout"),
                          "shown\tdialog\tSmall\t1000=Small one\t1004=\t1=OK\t2=Cancel",
                          "shown\tdialog\tSmall\t1000=Small one\t1004=\t1=OK\t2=Cancel"));
  EXPECT_THAT(
      story.events("closed"),
      ElementsAre("closed\tdialog\tSmall\t1000=Small one\t1004=h\u00e9llo !x\t1=OK\t2=Cancel",
                  "closed\tdialog\tSmall\t1000=Small one\t1004=pasted\t1=OK\t2=Cancel"));
}

TEST(DialogSteps, KeysAndTheRightButtonAnswerThroughTheProgramsLoop) {
  Story story;
  std::vector<std::string> answers;
  // One closure serves several steps, and each run appends its answer, so the order of the list is
  // the order of the dialogs.
  auto run = [&] { answers.push_back(runSmallDialog()); };
  bool heldDuringTheWait = false;
  story.closeAbout().check(run).altKey('o');
  story.check(run).altF4();
  story.check(run).type(1004, "ab").rightPress();
  // The loop waits for the release before it goes on, and the user acts meanwhile.
  story.check([&] { heldDuringTheWait = mouseButtonsDown() && GetDlgCtrlID(GetFocus()) == 1004; })
      .releaseButtons();
  story.check(run).rightPress(1004).releaseButtons();
  // The close box needs a caption and a system menu, which the default style does not have.
  story.check([&] { answers.push_back(runSmallDialog(WS_POPUP | WS_CAPTION | WS_SYSMENU)); })
      .closeBox();
  story.run();
  EXPECT_THAT(answers, ElementsAre("Alt+o: ", "Alt+F4: ", "right button: ab",
                                   "right button on a control: ", "close: "));
  EXPECT_TRUE(heldDuringTheWait);
  EXPECT_FALSE(mouseButtonsDown());
}

TEST(DialogSteps, AStepThatCannotActNamesTheDialogAndTheControl) {
  struct Case {
    const char* name;
    std::function<void(Story&)> steps;
    const char* failure;
  };
  // A step can fail because the control is missing, because it is of the wrong kind, or because
  // the program waits somewhere else than the step assumes. The last two cases differ only in the
  // wait they name: the dialog's loop or the release of the buttons.
  const Case cases[] = {
      {"no such control", [](Story& s) { s.click(1099); },
       "the script expects a click on control 1099, but the dialog 'Small' has no control 1099"},
      {"not an edit field", [](Story& s) { s.type(IDOK, "x"); },
       "the script expects typing 'x' into control 1, but control 1 of the dialog 'Small' is not "
       "an edit field"},
      {"not a button", [](Story& s) { s.click(1000); },
       "control 1000 of the dialog 'Small' is not a button"},
      {"a box expected", [](Story& s) { s.answer(IDOK); },
       "the script expects a message box answered IDOK, but the program waits for input in the "
       "message loop of dialog 'Small'"},
      {"a box expected at the release", [](Story& s) { s.rightPress().answer(IDOK); },
       "the script expects a message box answered IDOK, but the program waits for input in the "
       "wait for the release of the mouse buttons in dialog 'Small'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This passes only if the block yields exactly one non-fatal failure containing the text, so a
    // script must not report further failures after the first.
    EXPECT_NONFATAL_FAILURE(
        {
          Story story;
          story.closeAbout().check([] { runSmallDialog(); });
          c.steps(story);
          story.run();
        },
        c.failure);
  }
  // Without a dialog the wait is in the main window's loop, and the failure names that window
  // instead.
  EXPECT_NONFATAL_FAILURE(
      {
        Story story;
        story.closeAbout().type(1004, "x");
        story.run();
      },
      "the script expects typing 'x' into control 1004, but no dialog is up; the program waits "
      "for input in the message loop of window 'LinkDex v3.3'");
}
