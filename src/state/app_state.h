// The program's shared state: one AppState for the whole run, read and
// written by the shell, the commands and the screen.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/types.h"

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
