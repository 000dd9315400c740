// Seams and the trace. The real implementation is the default; tests and the
// LINKDEX_TRACE file use these to see what a user saw and heard.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"

namespace platform {

// Overrides of what the layer measures or does. Empty means real.
struct Seams {
  bool instantClock = false;    // waits advance a counter, not real time
  bool silent = false;          // sounds are recorded, not played
  bool recordLaunches = false;  // terminal and help viewer are recorded only
  bool noTerminal = false;      // the desktop has no terminal program to open
  bool manualTimers = false;    // timers expire only through fireTimers()
  bool screenReader = false;    // a screen reader is taken to listen, bus or none
  std::optional<int> desktopWidth, desktopHeight;
  std::optional<std::int64_t> freeMemory;
  std::optional<std::int64_t> freeDiskBytes;
  std::optional<std::uint32_t> version;
  std::optional<bool> mouse;
  std::optional<std::array<int, 4>> printerPorts;
  std::optional<std::string> profileDevice;  // the "device" value of section "windows"
  std::optional<LocalTime> now;
  std::optional<std::int64_t> epochMs;    // the wall clock short timers align to, ms since 1970
  std::optional<std::string> dataFolder;  // in place of the install's share folder
  // How long the volumes are waited for in all: tests on a loaded machine
  // give those that do answer all the time they need.
  std::optional<int> volumeAnswerMs;
};
Seams& seams();
void resetSeams();

long ticksWaited();   // total ticks waited so far
long realMsWaited();  // total milliseconds really waited so far, none under the instant clock
void fireTimers();    // queues one expiry of every running timer

// One event of the trace: a kind and its fields, texts as the user sees them.
struct TraceEvent {
  std::string kind;
  std::vector<std::string> fields;
  std::string line() const;  // kind and fields, tab separated, escaped
};
// Written to the LINKDEX_TRACE file when it is set, and kept in memory only
// while a test asked for it, so a long run does not grow a list.
void trace(std::string kind, std::vector<std::string> fields);
void keepTraceEvents(bool keep);
// True when trace events go anywhere, so a caller on a hot path can skip
// making their fields.
bool tracing();
const std::vector<TraceEvent>& traceEvents();
void clearTrace();
std::string colorName(std::uint32_t color);  // "#rrggbb"
// "IDOK", "IDCANCEL", "IDABORT", "IDYES", "IDNO", or "none": the answers as
// traced and as the box buttons are named.
const char* answerName(int id);

// Someone who acts whenever the program waits for input with an empty queue.
class User {
 public:
  virtual ~User() = default;
  // where names the active window, for a clear failure message.
  virtual void waiting(std::string_view where) = 0;
};
void setUser(User* user);
User* currentUser();

// Makes the program leave at its next wait (a test failed); modal boxes
// that are up are closed first by whoever asks.
void requestAbort();
bool abortRequested();
void clearAbort();

}  // namespace platform
