// The shell's program state and the constants every part of the program
// shares: colours, message-box styles, ids.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/types.h"

constexpr int TOOLBAR_ID = 999;
constexpr UINT CLOCK_TIMER_ID = 1;

constexpr COLORREF CLR_BLACK = RGB(0, 0, 0);
constexpr COLORREF CLR_WHITE = RGB(255, 255, 255);
constexpr COLORREF CLR_LIGHT_GREY = RGB(192, 192, 192);
constexpr COLORREF CLR_GREY = RGB(130, 130, 130);
constexpr COLORREF CLR_BLUE = RGB(0, 0, 255);
constexpr COLORREF CLR_DARK_RED = RGB(128, 0, 0);
constexpr COLORREF CLR_RED = RGB(255, 0, 0);
constexpr COLORREF CLR_YELLOW = RGB(255, 255, 0);

constexpr UINT BOX_YES_NO = MB_YESNO | MB_ICONQUESTION;
constexpr UINT BOX_INFO = MB_OK | MB_ICONINFORMATION;
constexpr UINT BOX_YES_NO_CANCEL = MB_YESNOCANCEL | MB_ICONQUESTION;

struct AppState {
  std::string title;
  std::string startDirectory;  // ends with the separator
  std::string workDirectory;   // ends with the separator, or empty
  std::string startDrive;      // the start folder's volume (mount point)
  std::string dateText;
  HWND mainWindow = nullptr;
  HMENU mainMenu = nullptr;
  HICON appIcon = nullptr;
  std::int16_t screenWidth = 0, screenHeight = 0;
  std::int16_t windowWidth = 0, windowHeight = 0;
  std::int16_t clientTop = 0, clientWidth = 0, clientHeight = 0;
  bool bubbleHelp = true;
  bool redrawPending = false;
  std::string commandName;
  std::int16_t commandCode = 0;
  HFONT fixedFont = nullptr;
  HFONT textFont = nullptr;
  HBITMAP toolbarBitmap = nullptr;
  std::array<std::array<HBITMAP, 4>, 2> itemBitmaps{};
  std::int16_t meterLeft = 0, meterWidth = 0, meterHeight = 0;
  // The folder text last handed to or returned by a library dialog.
  std::string dialogFolder;
};

// The one program state of the run.
inline AppState app;
