// Helpers for driving the layer's modal boxes and pop-ups from a test: a
// poller armed before the blocking call acts once the widget is up.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"

namespace gui_test {

// Polls every few ms for the widget find returns and runs act on it once.
// After the watchdog time it closes whatever modal or popup is up, so a
// test fails instead of hanging.
class ModalDriver {
 public:
  ModalDriver(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
      : find_(std::move(find)), act_(std::move(act)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
  }
  bool acted() const { return acted_; }
  bool timedOut() const { return timedOut_; }

 private:
  void poll() {
    if (QWidget* widget = find_()) {
      timer_.stop();
      acted_ = true;
      act_(widget);
      return;
    }
    if (clock_.elapsed() < 30000) return;
    timer_.stop();
    timedOut_ = true;
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
  }

  std::function<QWidget*()> find_;
  std::function<void(QWidget*)> act_;
  QTimer timer_;
  QElapsedTimer clock_;
  bool acted_ = false;
  bool timedOut_ = false;
};

// The active modal widget when it has this object name.
inline std::function<QWidget*()> modalNamed(const char* name) {
  return [name]() -> QWidget* {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isVisible() && modal->objectName() == name ? modal : nullptr;
  };
}

inline std::function<QWidget*()> activePopup() {
  return []() -> QWidget* {
    QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr && popup->isVisible() ? popup : nullptr;
  };
}

// A marker message that shows where the queue's present contents end.
constexpr UINT END_OF_QUEUE = 0x7FFF;

// Everything queued so far, without waiting for more.
inline std::vector<MSG> takeQueued() {
  PostMessage(nullptr, END_OF_QUEUE, 0, 0);
  std::vector<MSG> taken;
  for (;;) {
    MSG msg;
    GetMessage(msg);
    if (msg.message == END_OF_QUEUE) return taken;
    taken.push_back(msg);
  }
}

// Everything queued, paints and timers included: a timer of no window, the
// lowest-priority message there is, posted last, is taken after all of them.
inline std::vector<MSG> drainQueue() {
  constexpr WPARAM DRAIN_MARK = 0x7FFF;
  QApplication::processEvents();
  PostMessage(nullptr, WM_TIMER, DRAIN_MARK, 0);
  std::vector<MSG> taken;
  for (;;) {
    MSG msg;
    GetMessage(msg);
    if (msg.hwnd == nullptr && msg.message == WM_TIMER && msg.wParam == DRAIN_MARK) return taken;
    taken.push_back(msg);
  }
}

}  // namespace gui_test
