// Quit asks at most one question, releases what start-up created in order
// and makes the start-up folder current again.
#include "shell/quit.h"

#include "core/index_store.h"
#include "platform/app.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/system.h"
#include "platform/window.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"

namespace {

// Ends the program after at most one question, and shows the About box and the help. quitProgram
// picks the question from the modified flags in store and, on Yes, goes to releaseAndEnd, which
// frees the handles kept in app and leaves through endProgram. On any other answer it flashes the
// caption and returns to its caller, so the run continues with nothing released.
constexpr int CAPTION_FLASHES = 10;
constexpr const char* HELP_FILE = "LINKDEX.HLP";
constexpr const char* ABOUT_CREDIT = "Written by the LinkDex developers, December 2026";

void releaseAndEnd() {
  // A font must not be deleted while a device context has it selected, so this comes before the
  // two deletions.
  selectFont(GetDC(app.mainWindow), nullptr);
  DeleteObject(app.fixedFont);
  DeleteObject(app.textFont);
  KillTimer(app.mainWindow, CLOCK_TIMER_ID);
  DestroyMenu(app.mainMenu);
  DeleteObject(app.toolbarBitmap);
  for (auto& table : app.itemBitmaps) {
    for (HBITMAP& bitmap : table) DeleteObject(bitmap);
  }
  DestroyIcon(app.appIcon);
  DestroyWindow(app.mainWindow);
  app.mainWindow = nullptr;
  // Uses the folder recorded at start-up, whatever folder the run has made current since.
  platform::setCurrentDirectory(app.startDirectory);
  endProgram();
}

}  // namespace

void quitProgram(bool askQuit) {
  int answer = IDYES;
  playCue1();
  // The first true condition wins: with both indexes modified, just the WEB question is asked. A
  // null question leaves the answer at IDYES and quits at once.
  const char* question =
      store.webModified     ? "DATA modified in WEB INDEX && NOT saved! Are you sure?"
      : store.emailModified ? "DATA modified in E_MAIL INDEX && NOT saved! Are you sure?"
      : askQuit             ? "Quit! Are you sure?"
                            : nullptr;
  if (question) answer = BWCCMessageBox(app.mainWindow, question, app.title, BOX_YES_NO);
  if (answer == IDYES) releaseAndEnd();
  // Reached only after a refusal, as releaseAndEnd does not return. Ten flashes, one tick apart,
  // take about half a second.
  for (int i = 0; i < CAPTION_FLASHES; ++i) {
    FlashWindow(app.mainWindow, true);
    waitTicks(1);
  }
}

void endProgram() { platform::exitProgram(0); }

void showAbout() {
  playCue1();
  // ShellAbout splits this text at the #: the first part goes to the title bar, the second into
  // the box. At start-up there is no main window yet, so the box has no owner.
  ShellAbout(app.mainWindow, app.title + " [a WWW collection]#" + app.title, ABOUT_CREDIT,
             app.appIcon);
}

void showHelp(bool contents) {
  if (!contents) {
    WinHelp(app.mainWindow, "", HELP_HELPONHELP, 0);
    return;
  }
  // The current folder first, as always; then the one the install keeps,
  // so a program started from the menu has its help too.
  const std::string shared = platform::installedDataFolder();
  // Stays empty when there is no such folder, so the path does not turn into a file in the root.
  const std::string installed = shared.empty() ? "" : shared + "/" + HELP_FILE;
  if (platform::fileExists(HELP_FILE)) {
    WinHelp(app.mainWindow, HELP_FILE, HELP_INDEX, 0);
  } else if (!installed.empty() && platform::fileExists(installed)) {
    WinHelp(app.mainWindow, installed, HELP_INDEX, 0);
  } else {
    playCue2();
    showMessage(std::string("Can't find ") + HELP_FILE + "!", CLR_RED, LONG_MESSAGE_TICKS);
  }
}
