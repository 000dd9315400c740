// Process start and end.
#include "platform/app.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform {
namespace {

// A server that has just dropped a connection (an X server resets when its
// last client leaves) answers again a moment later.
constexpr int CONNECT_TRIES = 5;
constexpr auto RETRY_PAUSE = std::chrono::milliseconds(20);

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The first window system QT_QPA_PLATFORM asks for, without its options.
std::string requestedPlatform() {
  std::string name = env("QT_QPA_PLATFORM");
  name = name.substr(0, name.find_first_of(";:"));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// Held from the check until Qt has its own connection: while one client is
// connected the X server does not reset, so it cannot drop Qt's connection
// half-way through its set-up.
xcb_connection_t* heldX = nullptr;

xcb_connection_t* connectX() {
  if (env("DISPLAY").empty()) return nullptr;
  for (int attempt = 0; attempt < CONNECT_TRIES; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(RETRY_PAUSE);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) return connection;
    xcb_disconnect(connection);
  }
  return nullptr;
}

void releaseX() {
  if (heldX) xcb_disconnect(heldX);
  heldX = nullptr;
}

bool waylandAnswers() {
  const std::string name = env("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  const std::string runtime = env("XDG_RUNTIME_DIR");
  if (name.front() != '/' && runtime.empty()) return false;
  const std::string path = name.front() == '/' ? name : runtime + "/" + name;
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answered =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answered;
}

std::string noX() {
  const std::string display = env("DISPLAY");
  const std::string wayland = env("WAYLAND_DISPLAY");
  if (display.empty()) {
    return "no display to open a window on (DISPLAY is not set" +
           (wayland.empty() ? std::string()
                            : ", and the Wayland display " + wayland + " does not answer") +
           "); start LinkDex from a desktop session, or under Xvfb";
  }
  return "cannot reach the display " + display + "; is the X server running?";
}

std::string noWayland() {
  const std::string wayland = env("WAYLAND_DISPLAY");
  if (wayland.empty()) return "no Wayland display to open a window on (WAYLAND_DISPLAY is not set)";
  return "cannot reach the Wayland display " + wayland + "; is the compositor running?";
}

// The display the window system will use, really connected to; an X
// connection made here stays in heldX.
std::string checkDisplay() {
  const std::string platform = requestedPlatform();
  if (platform == "xcb") {
    heldX = connectX();
    return heldX ? "" : noX();
  }
  if (platform.rfind("wayland", 0) == 0) return waylandAnswers() ? "" : noWayland();
  // Any other window system (offscreen, vnc, a framebuffer) says for itself
  // whether it can start.
  if (!platform.empty()) return {};
  heldX = connectX();
  if (heldX || waylandAnswers()) return {};
  return noX();
}

void sayWhy(std::string_view reason) {
  std::fprintf(stderr, "LinkDex: %.*s\n", static_cast<int>(reason.size()), reason.data());
  std::fflush(stderr);
}

// Qt's messages while the window system starts: shown once it has started,
// replaced by one line of ours when it cannot.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::mutex heldLock;
std::vector<HeldMessage> heldMessages;
QtMessageHandler previousHandler = nullptr;

void holdWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // Qt would abort next; QT_DEBUG_PLUGINS asks for its own account first.
    if (!env("QT_DEBUG_PLUGINS").empty()) {
      std::lock_guard lock(heldLock);
      for (const HeldMessage& m : heldMessages) {
        std::fprintf(stderr, "%s\n", m.text.toLocal8Bit().constData());
      }
      std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    const std::string platform = env("QT_QPA_PLATFORM");
    sayWhy(platform.empty()
               ? "no window system could be started here (set QT_DEBUG_PLUGINS=1 to see why)"
               : "the window system \"" + platform + "\" named by QT_QPA_PLATFORM cannot start");
    std::_Exit(1);
  }
  std::lock_guard lock(heldLock);
  heldMessages.push_back({type, context.category ? context.category : "", text});
}

}  // namespace

std::string displayProblem() {
  std::string problem = checkDisplay();
  releaseX();
  return problem;
}

void startApplication(int& argc, char** argv) {
  static QApplication* application = nullptr;
  if (application || QCoreApplication::instance()) return;
  const std::string problem = checkDisplay();
  if (!problem.empty()) {
    sayWhy(problem);
    std::exit(1);
  }
  // Pictures go to the X server in the request itself, not through shared
  // memory: a shared-memory put is answered by a completion event, which
  // wakes the program twice more for each second the clock changes. The
  // window draws little, so the copy costs less than the wake-ups.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  previousHandler = qInstallMessageHandler(holdWhileStarting);
  application = new QApplication(argc, argv);
  qInstallMessageHandler(previousHandler);
  releaseX();
  std::vector<HeldMessage> held;
  {
    std::lock_guard lock(heldLock);
    held.swap(heldMessages);
  }
  // A window system that started without a screen (a framebuffer that would
  // not open) would abort at the first window.
  const bool noScreen = QGuiApplication::primaryScreen() == nullptr;
  if (!noScreen || !env("QT_DEBUG_PLUGINS").empty()) {
    for (const HeldMessage& m : held) {
      const QMessageLogContext context(nullptr, 0, nullptr,
                                       m.category.empty() ? nullptr : m.category.c_str());
      previousHandler(m.type, context, m.text);
    }
  }
  if (noScreen) {
    sayWhy("the window system \"" + QGuiApplication::platformName().toStdString() +
           "\" has no screen to show a window on");
    std::exit(1);
  }
  QApplication::setApplicationName(QStringLiteral("LinkDex"));
  QApplication::setQuitOnLastWindowClosed(false);
}

void refuseStart(std::string_view reason) {
  sayWhy(reason);
  trace("refused", {std::string(reason)});
  exitProgram(1);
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
