// Start-up, strictly in order: checks, state, About box, index reads, window,
// menu, clock, panels, main loop.
#include "shell/startup.h"

#include "core/index_store.h"
#include "core/resets.h"
#include "core/version.h"
#include "platform/app.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "resources/menu_1.h"
#include "screen/message_hook.h"
#include "screen/status.h"
#include "screen/toolbar.h"
#include "shell/main_loop.h"
#include "shell/quit.h"
#include "state/app_state.h"
#include "store/guarded.h"
#include "store/idx_reader.h"

namespace {

// Brings the program from a cleared state to the running main loop. linkdexMain checks the
// environment before it loads anything, fills app with sizes, folders, fonts and bitmaps, reads
// the two index files, and then builds the window that the menu, timer and toolbar attach to.
// Later steps use what earlier ones left in app and store, so their order matters. Control ends in
// mainLoop, which does not return.
constexpr UINT CLOCK_PERIOD_MS = 10;

// Reads one of the start folder's index files when it is there.
void readStartupFile(const std::string& fileName, double& fileSize) {
  // readIndexFile takes no argument and finds its file through this name. A missing file is
  // skipped quietly and leaves the size untouched.
  store.currentFileName = fileName;
  if (!platform::fileExists(fileName)) return;
  runGuarded(readIndexFile);
  fileSize = store.lastFileSize;
}

// The variable exists to run the registration during static initialisation, before linkdexMain
// calls resetAllState.
const bool appResetRegistered = registerReset([] { app = AppState{}; });

}  // namespace

void linkdexMain() {
  resetAllState();
  SetCursor(CursorShape::Arrow);
  // Set after the reset, which replaces app, and before the checks, whose message boxes use it as
  // caption.
  app.title = std::string("LinkDex v") + LINKDEX_VERSION;
  checkEnvironment();
  initProgramState();
  // Loaded ahead of the About box, which shows it.
  app.appIcon = LoadIcon("ICON_1");
  showAbout();

  store.webFileName = app.workDirectory + "web.idx";
  store.emailFileName = app.workDirectory + "email.idx";
  readStartupFile(store.webFileName, store.webFileSize);
  readStartupFile(store.emailFileName, store.emailFileSize);
  // The second read left the e-mail name here; this puts back the web file, matching the Web item
  // checked below.
  store.currentFileName = store.webFileName;

  app.mainWindow = createMainWindow(app.title, 0, 0, app.windowWidth, app.windowHeight);
  setMessageHook(messageHook);
  setClassIcon(app.mainWindow, app.appIcon);
  ModifySystemMenu(app.mainWindow, SC_CLOSE, "&Goodbye!  Alt+F4");
  app.mainMenu = LoadMenu(MENU_1);
  SetMenu(app.mainWindow, app.mainMenu);
  // Ids 7, 10 and 11 are the Bubble, Url and Email items; their marks must agree with bubbleHelp
  // being true and Web being the first kind.
  CheckMenuItem(app.mainMenu, 7, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(app.mainMenu, 10, MF_BYCOMMAND | MF_CHECKED);
  CheckMenuItem(app.mainMenu, 11, MF_BYCOMMAND | MF_UNCHECKED);
  SetTimer(app.mainWindow, CLOCK_TIMER_ID, CLOCK_PERIOD_MS);
  // Needs the main window as parent and the toolbar bitmap already loaded.
  createToolbar();
  refreshPanels();
  mainLoop();
}

void checkEnvironment() {
  // Without it the index files and the folder made current at quit would
  // silently become the root's.
  if (platform::currentDirectory().empty()) {
    platform::refuseStart(
        "the current folder cannot be read (it may have been removed); start LinkDex in an "
        "existing folder");
  }
  // The second byte of the version is the minor number: 0x5F03 >> 8 is 0x5F, which is 95.
  const int minor = static_cast<int>((GetVersion() >> 8) & 0xff);
  if (minor != 95) {
    BWCCMessageBox(nullptr, "Sorry! works only with Windows'95.", app.title, MB_OK | MB_ICONHAND);
    endProgram();
  }
  if (!mousePresent()) {
    playCue2();
    // Cancel ends the program; OK goes on without a mouse.
    if (BWCCMessageBox(nullptr, "Works best with a Mouse!", app.title,
                       MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) {
      endProgram();
    }
  }
}

bool mousePresent() { return platform::mouseReset(); }

void initProgramState() {
  app.bubbleHelp = true;
  app.screenWidth = static_cast<std::int16_t>(desktopWidth());
  app.screenHeight = static_cast<std::int16_t>(desktopHeight());
  app.windowWidth = app.screenWidth;
  // Four fifths of the screen, multiplied before dividing to lose less: 768 * 4 / 5 = 614.
  app.windowHeight = static_cast<std::int16_t>(app.screenHeight * 4 / 5);
  app.meterWidth = static_cast<std::int16_t>(app.windowWidth - 20);
  app.meterHeight = 24;
  // Centres the meter: a window 800 wide gives a meter of 780 and a left edge of 10.
  app.meterLeft = static_cast<std::int16_t>((app.windowWidth - app.meterWidth) / 2);

  const std::string current = platform::currentDirectory();
  app.startDirectory = folderText(current);
  app.workDirectory = app.startDirectory;
  app.startDrive = platform::volumeOf(current);
  app.dateText = dateTextFor(platform::localNow());

  loadFonts();
  loadBitmaps();
  // Measured after the fonts and bitmaps are loaded, as the capacity depends on it.
  initStore(GetFreeSpace(0));
}

// Both fonts stay in app for the whole run and are deleted in releaseAndEnd.
void loadFonts() {
  app.fixedFont = CreateFont(14, FW_BOLD, FF_ROMAN | DEFAULT_PITCH, "courier new");
  app.textFont = CreateFont(14, FW_NORMAL, FF_SWISS | DEFAULT_PITCH, "arial");
}

void loadBitmaps() {
  app.toolbarBitmap = LoadBitmap("BITMAP_1");
  // Odd numbers go to the first table and even ones to the second: i = 0 loads BITMAP_3 and
  // BITMAP_4, i = 3 loads BITMAP_9 and BITMAP_10.
  for (int i = 0; i < 4; ++i) {
    app.itemBitmaps[0][i] = LoadBitmap("BITMAP_" + std::to_string(2 * i + 3));
    app.itemBitmaps[1][i] = LoadBitmap("BITMAP_" + std::to_string(2 * i + 4));
  }
}

std::string dateTextFor(const platform::LocalTime& date) {
  static constexpr std::string_view DAYS = "SunMonTueWedThuFriSat";
  static constexpr std::string_view MONTHS = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // The second remainder keeps the result in 0 to 99 even for a negative year: 1998 gives 98, -1
  // gives 99.
  const int year = ((date.year % 100) + 100) % 100;
  // Names are three letters each, so weekday 3 starts at 9, "Wed". Weekday 0 is Sunday and must
  // not be negative.
  std::string text(DAYS.substr(static_cast<std::size_t>(date.weekday % 7) * 3, 3));
  text += ", ";
  // Months count from 1: January gives 12 % 12 = 0, December 23 % 12 = 11.
  text += MONTHS.substr(static_cast<std::size_t>((date.month + 11) % 12) * 3, 3);
  text += " " + std::to_string(date.day) + "/";
  // Written digit by digit to keep a leading zero, so 2005 ends in "05"; the day is not padded.
  text += static_cast<char>('0' + year / 10);
  text += static_cast<char>('0' + year % 10);
  return text;
}

// A root folder already ends with the separator and is returned unchanged, so it is not doubled.
// An empty text would become the separator alone.
std::string folderText(const std::string& current) {
  if (!current.empty() && current.back() == platform::PATH_SEPARATOR) return current;
  return current + platform::PATH_SEPARATOR;
}
