// Helpers for the dialog library's tests: a script of actions on the modal
// windows a call brings up, and a temporary folder of files.
#pragma once

#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing.h"

namespace dlgpack_test {

// Armed before a blocking call: each modal window that comes up gets the
// next step, given the window, once it is the active window (as a user
// types only into a window that has the focus). A step returns false while it waits for
// something (the window stays up and is asked again). Windows left over
// when the steps are done are noted and closed; past the watchdog time
// every modal is closed, so a test fails instead of hanging.
class ModalScript {
 public:
  using Step = std::function<bool(QWidget*)>;
  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }
  bool done() const { return next_ == steps_.size(); }
  // Object names of windows the script had no step for.
  const std::vector<std::string>& unexpected() const { return unexpected_; }
  bool timedOut() const { return timedOut_; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (clock_.elapsed() > 30000) {
      timedOut_ = true;
      close(modal);
      return;
    }
    if (modal == busyWith_) return;
    if (QApplication::activeWindow() != modal && ++waited_ < ACTIVATION_POLLS) return;
    waited_ = 0;
    if (next_ >= steps_.size()) {
      unexpected_.push_back(modal->objectName().toStdString());
      close(modal);
      return;
    }
    // The step runs on its own, so that a window it brings up in turn is
    // still seen here (a timer never fires inside its own handler).
    const std::size_t step = next_++;
    busyWith_ = modal;
    QTimer::singleShot(0, &timer_, [this, step, window = QPointer<QWidget>(modal)] {
      const bool acted = window && steps_[step](window);
      if (!acted && next_ == step + 1) next_ = step;  // not ready: asked again
      busyWith_ = nullptr;
    });
  }
  static void close(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }

  static constexpr int ACTIVATION_POLLS = 100;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int waited_ = 0;
  QWidget* busyWith_ = nullptr;
  std::vector<std::string> unexpected_;
  QTimer timer_;
  QElapsedTimer clock_;
  bool timedOut_ = false;
};

// Types text into w key by key, as the user would.
inline void typeKeys(QWidget* w, const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    const QString typed = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }
}

// The trace lines of one kind.
inline std::vector<std::string> traced(const std::string& kind) {
  std::vector<std::string> lines;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == kind) lines.push_back(e.line());
  }
  return lines;
}

// A temporary folder; path() has no trailing "/". It sits one level inside
// the folder removed at the end, so a name with "../" that a broken refusal
// lets through still lands inside that.
class Folder {
 public:
  Folder() { ::mkdir(path().c_str(), 0755); }
  std::string path() const { return dir_.path().toStdString() + "/work"; }
  std::string at(const std::string& name) const { return path() + "/" + name; }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(at(name), std::ios::binary);
    out << bytes;
    return at(name);
  }
  std::string makeFolder(const std::string& name) const {
    ::mkdir(at(name).c_str(), 0755);
    return at(name);
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace dlgpack_test
