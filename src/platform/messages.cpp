// The message queue. Qt's events are turned into messages by the windows;
// the program pulls them one at a time, and every wait keeps windows painting
// while input stays queued.
#include "platform/messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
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
unsigned heldButtons = 0;  // Qt::MouseButton bits

struct Timer {
  HWND window;
  UINT id;
  std::unique_ptr<QTimer> qtimer;  // none under manual timers
};
std::vector<Timer> timers;  // in the order they were set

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

// Lets the scripted user act, or sleeps until Qt has events.
void waitForInput(const std::string& where) {
  platform::detail::traceShownDialogs();
  if (platform::User* user = platform::currentUser()) {
    user->waiting(where);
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
    if (takeMessage(msg)) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!queue.empty()) continue;
    waitForInput(describeWait());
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
  Timer t{window, id, nullptr};
  if (!platform::seams().manualTimers) {
    t.qtimer = std::make_unique<QTimer>();
    t.qtimer->setTimerType(Qt::CoarseTimer);
    QObject::connect(t.qtimer.get(), &QTimer::timeout,
                     [window, id] { PostMessage(window, WM_TIMER, id, 0); });
    t.qtimer->start(static_cast<int>(periodMs));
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
    const std::string window = describeWindow();
    waitForInput("the wait for the release of the mouse buttons" +
                 (window.empty() ? std::string() : " in " + window));
  }
}

namespace platform {

long ticksWaited() { return ticks; }

void fireTimers() {
  for (const Timer& t : timers) PostMessage(t.window, WM_TIMER, t.id, 0);
}

namespace detail {

void checkAbort() {
  if (abortRequested()) throw ProgramExit{-1};
}

void waitMs(int ms) {
  if (ms <= 0 || seams().instantClock || !QCoreApplication::instance()) return;
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

LRESULT callHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return hook ? hook(window, message, wParam, lParam) : 0;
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
  hook = nullptr;
  ticks = 0;
  heldButtons = 0;
}

}  // namespace detail
}  // namespace platform
