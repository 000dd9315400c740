// The message queue. Qt's events are turned into messages by the windows;
// the program pulls them one at a time, and every wait keeps windows painting
// while input stays queued.
#include "platform/messages.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>

#include "platform/app.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

std::deque<MSG> queue;
MessageHook hook = nullptr;
long ticks = 0;

struct Timer {
  HWND window;
  std::unique_ptr<QTimer> qtimer;  // none under manual timers
};
std::map<UINT, Timer> timers;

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

std::string describeWait() {
  HWND main = mainWindowHandle();
  return main ? "the message loop of window '" + GetWindowText(main) + "'"
              : "the message loop, before any window exists";
}

}  // namespace

void setMessageHook(MessageHook h) { hook = h; }

void GetMessage(MSG& msg) {
  for (;;) {
    platform::detail::checkAbort();
    if (takeMessage(msg)) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!queue.empty()) continue;
    if (platform::User* user = platform::currentUser()) {
      user->waiting(describeWait());
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
  }
}

void DispatchMessage(const MSG& msg) {
  platform::detail::callHook(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (isLowPriority(message) && queued(window, message, wParam)) return;
  queue.push_back(MSG{window, message, wParam, lParam});
}

void SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  platform::detail::callHook(window, message, wParam, lParam);
}

void SetTimer(HWND window, UINT id, UINT periodMs) {
  KillTimer(window, id);
  Timer t{window, nullptr};
  if (!platform::seams().manualTimers) {
    t.qtimer = std::make_unique<QTimer>();
    t.qtimer->setTimerType(Qt::CoarseTimer);
    QObject::connect(t.qtimer.get(), &QTimer::timeout,
                     [window, id] { PostMessage(window, WM_TIMER, id, 0); });
    t.qtimer->start(static_cast<int>(periodMs));
  }
  timers[id] = std::move(t);
}

void KillTimer(HWND, UINT id) { timers.erase(id); }

void waitTicks(long n) {
  if (n <= 0) return;
  ticks += n;
  platform::detail::waitMs(static_cast<int>(n * TICK_MS));
}

namespace platform {

long ticksWaited() { return ticks; }

void fireTimers() {
  for (const auto& [id, t] : timers) PostMessage(t.window, WM_TIMER, id, 0);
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

void callHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hook) hook(window, message, wParam, lParam);
}

void resetMessages() {
  queue.clear();
  timers.clear();
  hook = nullptr;
  ticks = 0;
}

}  // namespace detail
}  // namespace platform
