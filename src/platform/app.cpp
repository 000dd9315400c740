// Process start and end.
#include "platform/app.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {

std::string displayProblem() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && *qpa && std::string_view(qpa).rfind("xcb", 0) != 0) return {};
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!qpa || !*qpa) && wayland && *wayland) return {};
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    return "no display to open a window on (DISPLAY is not set); start LinkDex from a "
           "desktop session, or under Xvfb";
  }
  // A local display ":N" is reached through its socket; check that it is there.
  const std::string d(display);
  if (d.front() == ':') {
    const std::string number =
        d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
    std::error_code ec;
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number, ec)) {
      return "cannot reach the display " + d + "; is the X server running?";
    }
  }
  return {};
}

void startApplication(int& argc, char** argv) {
  static QApplication* application = nullptr;
  if (application || QCoreApplication::instance()) return;
  application = new QApplication(argc, argv);
  QApplication::setApplicationName(QStringLiteral("LinkDex"));
  QApplication::setQuitOnLastWindowClosed(false);
}

void exitProgram(int code) { throw ProgramExit{code}; }

int runProgram(void (*entry)()) {
  int code = 0;
  try {
    entry();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  trace("exit", {std::to_string(code)});
  detail::resetMenus();
  detail::resetWindows();
  detail::resetMessages();
  detail::resetDrawing();
  clearAbort();
  return code;
}

}  // namespace platform
