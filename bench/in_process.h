// Running the real program in-process on the offscreen platform for a
// benchmark: the application made once, the offscreen notes kept quiet, the
// seams of a quiet fast run, and the About box answered as soon as it is up.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageLogContext>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/app.h"
#include "platform/testing.h"

namespace bench {

// The offscreen platform notes each raise() and size hint it cannot honour;
// printing them on every run would be timed with the program.
inline void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context,
                                const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QStringLiteral("This plugin does not support"))) {
    return;
  }
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

// The offscreen application, made once for the whole run.
inline void ensureApplication() {
  qInstallMessageHandler(quietOffscreenNotes);
  static int argc = 1;
  static char name[] = "linkdex_bench";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::startApplication(argc, argv);
}

// Silent sound, an instant clock (timed message-line texts cost no real
// time), a 1024x768 desktop, 16 MB free memory, a mouse.
inline void setSeams() {
  platform::resetSeams();
  auto& s = platform::seams();
  s.instantClock = true;
  s.silent = true;
  s.desktopWidth = 1024;
  s.desktopHeight = 768;
  s.freeMemory = 16 * 1024 * 1024;
  s.mouse = true;
}

// Clicks the About box's OK as soon as the box is up. It runs from the box's
// own event loop and stops once it has answered, so what follows pays nothing.
class AboutAnswerer {
 public:
  AboutAnswerer() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  bool answered() const { return answered_; }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal->objectName() != QStringLiteral("ShellAbout")) {
      return;
    }
    auto* ok = modal->findChild<QAbstractButton*>(QStringLiteral("IDOK"));
    if (!ok) return;
    timer_.stop();
    answered_ = true;
    ok->click();
  }
  QTimer timer_;
  bool answered_ = false;
};

}  // namespace bench
