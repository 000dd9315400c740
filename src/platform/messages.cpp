// The message queue. Qt's events are turned into messages by the windows;
// the program pulls them one at a time, and every wait keeps windows painting
// while input stays queued.
#include "platform/messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "platform/app.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

std::deque<MSG> queue;
MessageHook hook = nullptr;
long ticks = 0;
long realMs = 0;
unsigned heldButtons = 0;  // Qt::MouseButton bits

// A timer of under a second is delivered only when its tick can change what
// its window shows: once as the wall-clock second changes, and one period
// after anything was drawn on the window outside the handling of its own
// tick. Its other expiries would have been merged into those anyway, as the
// queue holds at most one of them.
constexpr int SECOND_MS = 1000;

struct Timer {
  HWND window;
  UINT id;
  int periodMs;
  std::unique_ptr<QTimer> qtimer;  // none under manual timers
  bool drawnSince = false;         // the window was drawn on since the last expiry
};
std::vector<Timer> timers;  // in the order they were set
MSG taken;                  // the message GetMessage handed out last

bool coalesced(const Timer& t) { return t.periodMs < SECOND_MS; }

// Milliseconds until the wall clock's next second, and one more so that the
// time read then is already the new second's.
int msToNextSecond() {
  const std::int64_t ms =
      platform::seams().epochMs.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count()) %
      SECOND_MS;
  return static_cast<int>(SECOND_MS - ms) + 1;
}

bool isLowPriority(UINT message) { return message == WM_PAINT || message == WM_TIMER; }

bool queued(HWND window, UINT message, WPARAM wParam) {
  for (const MSG& m : queue) {
    if (m.hwnd == window && m.message == message && (message != WM_TIMER || m.wParam == wParam)) {
      return true;
    }
  }
  return false;
}

// Like the old queue: posted messages first, then a paint, then a timer.
bool takeMessage(MSG& msg) {
  for (UINT pass : {0u, WM_PAINT, WM_TIMER}) {
    for (auto it = queue.begin(); it != queue.end(); ++it) {
      const bool match = pass == 0 ? !isLowPriority(it->message) : it->message == pass;
      if (match) {
        msg = *it;
        queue.erase(it);
        return true;
      }
    }
  }
  return false;
}

std::string describeWindow() {
  if (HWND dialog = platform::detail::activeDialog()) {
    return "dialog '" + GetWindowText(dialog) + "'";
  }
  HWND main = mainWindowHandle();
  return main ? "window '" + GetWindowText(main) + "'" : std::string();
}

std::string describeWait() {
  const std::string window = describeWindow();
  return window.empty() ? "the message loop, before any window exists"
                        : "the message loop of " + window;
}

std::string describeButtonWait() {
  const std::string window = describeWindow();
  return "the wait for the release of the mouse buttons" +
         (window.empty() ? std::string() : " in " + window);
}

// Lets the scripted user act, or sleeps until Qt has events. Where the
// program waits is described only for a scripted user, so an idle wake-up
// builds no text.
void waitForInput(std::string (*where)()) {
  platform::detail::traceShownDialogs();
  if (platform::User* user = platform::currentUser()) {
    user->waiting(where());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

auto findTimer(HWND window, UINT id) {
  return std::find_if(timers.begin(), timers.end(),
                      [&](const Timer& t) { return t.window == window && t.id == id; });
}

}  // namespace

void setMessageHook(MessageHook h) { hook = h; }

void GetMessage(MSG& msg) {
  for (;;) {
    platform::detail::checkAbort();
    if (takeMessage(msg)) {
      taken = msg;
      return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!queue.empty()) continue;
    waitForInput(describeWait);
  }
}

void DispatchMessage(const MSG& msg) {
  platform::detail::callHook(msg.hwnd, msg.message, msg.wParam, msg.lParam);
  platform::detail::controlMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (isLowPriority(message) && queued(window, message, wParam)) return;
  queue.push_back(MSG{window, message, wParam, lParam});
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  platform::detail::callHook(window, message, wParam, lParam);
  if (LRESULT result = 0; platform::detail::toolbarMessage(window, message, result)) return result;
  return platform::detail::controlMessage(window, message, wParam, lParam);
}

void SetTimer(HWND window, UINT id, UINT periodMs) {
  KillTimer(window, id);
  Timer t{window, id, static_cast<int>(std::min<UINT>(periodMs, INT32_MAX)), nullptr};
  if (!platform::seams().manualTimers) {
    t.qtimer = std::make_unique<QTimer>();
    QTimer* qtimer = t.qtimer.get();
    if (coalesced(t)) {
      // Precise, so the tick at the change of the second is not late.
      qtimer->setTimerType(Qt::PreciseTimer);
      qtimer->setSingleShot(true);
      QObject::connect(qtimer, &QTimer::timeout, [window, id, qtimer] {
        const auto found = findTimer(window, id);
        if (found != timers.end()) found->drawnSince = false;
        PostMessage(window, WM_TIMER, id, 0);
        qtimer->start(msToNextSecond());
      });
      qtimer->start(msToNextSecond());
    } else {
      qtimer->setTimerType(Qt::CoarseTimer);
      QObject::connect(qtimer, &QTimer::timeout,
                       [window, id] { PostMessage(window, WM_TIMER, id, 0); });
      qtimer->start(t.periodMs);
    }
  }
  timers.push_back(std::move(t));
}

void KillTimer(HWND window, UINT id) {
  const auto found = findTimer(window, id);
  if (found != timers.end()) timers.erase(found);
}

void waitTicks(long n) {
  if (n <= 0) return;
  ticks += n;
  platform::detail::waitMs(static_cast<int>(n * TICK_MS));
}

bool mouseButtonsDown() { return heldButtons != 0; }

void waitUntilButtonsUp() {
  while (mouseButtonsDown()) {
    platform::detail::checkAbort();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!mouseButtonsDown()) return;
    waitForInput(describeButtonWait);
  }
}

namespace platform {

long ticksWaited() { return ticks; }
long realMsWaited() { return realMs; }

void fireTimers() {
  for (const Timer& t : timers) PostMessage(t.window, WM_TIMER, t.id, 0);
}

namespace detail {

void checkAbort() {
  if (abortRequested()) throw ProgramExit{-1};
}

void waitMs(int ms) {
  if (ms <= 0 || seams().instantClock || !QCoreApplication::instance()) return;
  realMs += ms;
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

LRESULT callHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return hook ? hook(window, message, wParam, lParam) : 0;
}

void windowDrawn(HWND window) {
  for (Timer& t : timers) {
    if (t.window != window || !coalesced(t) || t.drawnSince || !t.qtimer) continue;
    // What its own tick drew needs no further tick.
    if (taken.hwnd == window && taken.message == WM_TIMER && taken.wParam == t.id) continue;
    t.drawnSince = true;
    // Until the drawing's tick it waits for the next second.
    if (msToNextSecond() > t.periodMs) t.qtimer->start(t.periodMs);
  }
}

int timerArmedMs(HWND window, UINT id) {
  const auto found = findTimer(window, id);
  return found != timers.end() && found->qtimer ? found->qtimer->interval() : -1;
}

void noteMouseButton(unsigned button, bool down) {
  heldButtons = down ? heldButtons | button : heldButtons & ~button;
}

void forgetWindow(HWND window) {
  std::erase_if(queue, [window](const MSG& m) { return m.hwnd == window; });
  std::erase_if(timers, [window](const Timer& t) { return t.window == window; });
}

void resetMessages() {
  queue.clear();
  timers.clear();
  taken = MSG{};
  hook = nullptr;
  ticks = 0;
  realMs = 0;
  heldButtons = 0;
}

}  // namespace detail
}  // namespace platform
