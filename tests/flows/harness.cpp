// The scripted user and the story a test tells with it.
#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/app.h"
#include "platform/internal.h"
#include "platform/types.h"
#include "shell/startup.h"

namespace flow {
namespace {

namespace fs = std::filesystem;

constexpr auto WATCHDOG_LIMIT = std::chrono::seconds(60);

std::string pad(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

std::string colourWord(const std::string& hex) {
  if (hex == "#0000ff") return "blue";
  if (hex == "#ff0000") return "red";
  if (hex == "#800000") return "dark red";
  if (hex == "#000000") return "black";
  return hex;
}

QWidget* keyTarget() {
  if (QWidget* w = QApplication::focusWidget()) return w;
  return platform::detail::mainWidget();
}

QAction* findMenuAction(QWidget* root, unsigned id) {
  if (!root) return nullptr;
  for (QMenu* menu : root->findChildren<QMenu*>()) {
    for (QAction* a : menu->actions()) {
      if (a->property("linkdexId").isValid() && a->property("linkdexId").toUInt() == id) return a;
    }
  }
  return nullptr;
}

std::string describe(QWidget* w) {
  const std::string name = w->objectName().toStdString();
  if (name == "BWCCMessageBox") {
    return "a message box '" + w->property("caption").toString().toStdString() + "': '" +
           w->property("text").toString().toStdString() + "'";
  }
  if (name == "ShellAbout") return "the About box";
  if (auto* menu = qobject_cast<QMenu*>(w)) {
    std::string lines;
    for (QAction* a : menu->actions())
      lines += (lines.empty() ? "" : "|") + a->text().toStdString();
    return "a choice list '" + lines + "'";
  }
  return std::string("a ") + w->metaObject()->className() + " '" + w->windowTitle().toStdString() +
         "'";
}

QWidget* modalUp() {
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->isVisible() ? popup : nullptr;
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() ? modal : nullptr;
}

void closeModal(QWidget* w) {
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    dialog->reject();
  } else {
    w->close();
  }
}

bool clickButton(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
  if (!button) return false;
  button->click();
  return true;
}

}  // namespace

std::string record(const std::string& name, const std::string& address, const std::string& what) {
  return pad(name, 60) + pad(address, 60) + pad(what, 120);
}

std::string records(int n, const std::string& lineEnd) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    out += record("Site " + std::to_string(i), "http://www.example.org/" + std::to_string(i),
                  "Entry number " + std::to_string(i)) +
           lineEnd;
  }
  return out;
}

Story::Story() {
  previousFolder_ = fs::current_path().string();
  char pattern[] = "/tmp/linkdex-flow-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) throw std::runtime_error("cannot make a temporary folder");
  folder_ = made;
  fs::current_path(folder_);

  platform::resetSeams();
  platform::clearTrace();
  auto& s = platform::seams();
  s.instantClock = true;
  s.silent = true;
  s.recordLaunches = true;
  s.manualTimers = true;
  s.desktopWidth = 1024;
  s.desktopHeight = 768;
  s.freeMemory = 16 * 1024 * 1024;
  s.version = (95u << 8) | 3u;
  s.mouse = true;
  s.printerPorts = std::array<int, 4>{0, 0, 0, 0};
  s.now = LocalTime{1998, 3, 4, 3, 13, 5, 9};
}

Story::~Story() {
  platform::setUser(nullptr);
  platform::resetSeams();
  std::error_code ec;
  fs::current_path(previousFolder_, ec);
  fs::remove_all(folder_, ec);
}

Story& Story::file(const std::string& name, const std::string& bytes) {
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
  return *this;
}

std::string Story::path(const std::string& name) const { return folder_ + "/" + name; }

Story& Story::add(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

Story& Story::press(char32_t c) {
  // Control characters arrive as the keys that type them.
  if (c == 8) return key(Qt::Key_Backspace);
  if (c == 9) return key(Qt::Key_Tab);
  if (c == 13) return key(Qt::Key_Return);
  if (c == 27) return key(Qt::Key_Escape);
  if (c >= 1 && c <= 26) return key(Qt::Key_A + static_cast<int>(c) - 1, Qt::ControlModifier);
  const QString text = QString::fromUcs4(&c, 1);
  const int qtKey = (c >= U'a' && c <= U'z')   ? Qt::Key_A + static_cast<int>(c - U'a')
                    : (c >= U'A' && c <= U'Z') ? Qt::Key_A + static_cast<int>(c - U'A')
                    : (c < 128)                ? static_cast<int>(c)
                                               : Qt::Key_unknown;
  return add({"pressing '" + text.toStdString() + "'", false,
              [qtKey, text] {
                QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
                QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
                QApplication::sendEvent(keyTarget(), &press);
                QApplication::sendEvent(keyTarget(), &release);
              },
              nullptr});
}

Story& Story::key(int qtKey, int mods) {
  return add({"key " + QKeySequence(qtKey | mods).toString().toStdString(), false,
              [qtKey, mods] {
                QTest::keyClick(keyTarget(), static_cast<Qt::Key>(qtKey),
                                Qt::KeyboardModifiers(mods));
              },
              nullptr});
}

Story& Story::menu(unsigned id) {
  return add({"menu item " + std::to_string(id), false,
              [this, id] {
                QAction* a = findMenuAction(platform::detail::mainWidget(), id);
                if (!a) {
                  fail("the menu has no item " + std::to_string(id));
                  throw platform::ProgramExit{-1};
                }
                a->trigger();
              },
              nullptr});
}

Story& Story::closeBox() {
  return add({"the close box", false, [] { platform::detail::mainWidget()->close(); }, nullptr});
}

Story& Story::altF4() { return key(Qt::Key_F4, Qt::AltModifier); }

Story& Story::rightClick() {
  return add({"a right click", false,
              [] {
                auto* client = platform::detail::mainWidget()->findChild<QWidget*>("clientArea");
                QTest::mouseClick(client, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
              },
              nullptr});
}

Story& Story::tick() {
  return add({"a clock tick", false, [] { platform::fireTimers(); }, nullptr});
}

Story& Story::check(std::function<void()> assertion) {
  return add({"a check", false, std::move(assertion), nullptr});
}

Story& Story::closeAbout() {
  return add({"the About box", true, nullptr, [](QWidget* w) {
                return w->objectName() == "ShellAbout" && clickButton(w, "IDOK");
              }});
}

Story& Story::answer(int id, const std::string& expectedText) {
  return add({std::string("a message box answered ") + platform::answerName(id), true, nullptr,
              [this, id, expectedText](QWidget* w) {
                if (w->objectName() != "BWCCMessageBox") return false;
                const std::string text = w->property("text").toString().toStdString();
                if (!expectedText.empty() && text != expectedText) {
                  fail("the box says '" + text + "', the script expected '" + expectedText + "'");
                }
                if (!clickButton(w, platform::answerName(id))) {
                  fail(std::string("the box has no button ") + platform::answerName(id));
                  return false;
                }
                return true;
              }});
}

Story& Story::pick(int line) {
  return add({"a choice list, line " + std::to_string(line), true, nullptr, [line](QWidget* w) {
                auto* menu = qobject_cast<QMenu*>(w);
                if (!menu || line < 0 || line >= menu->actions().size()) return false;
                menu->setActiveAction(menu->actions()[line]);
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
              }});
}

Story& Story::dismiss() {
  return add({"a choice list, dismissed", true, nullptr, [](QWidget* w) {
                auto* menu = qobject_cast<QMenu*>(w);
                if (!menu) return false;
                QTest::keyClick(menu, Qt::Key_Escape);
                return true;
              }});
}

Story& Story::look(std::function<void(QWidget*)> at) {
  return add({"a look at what is up", true, nullptr, [at = std::move(at)](QWidget* w) {
                at(w);
                return true;
              }});
}

void Story::fail(const std::string& text) {
  failed_ = true;
  ADD_FAILURE() << text;
}

void Story::waiting(std::string_view where) {
  if (failed_) throw platform::ProgramExit{-1};
  if (next_ >= steps_.size()) throw platform::ProgramExit{STILL_RUNNING};
  Step& step = steps_[next_];
  if (step.modal) {
    fail("the script expects " + step.what + ", but the program waits for input in " +
         std::string(where));
    throw platform::ProgramExit{-1};
  }
  ++next_;
  step.act();
}

void Story::pollModal() {
  QWidget* w = modalUp();
  if (!w) return;
  if (failed_) {
    closeModal(w);
    return;
  }
  if (next_ >= steps_.size() || !steps_[next_].modal) {
    fail("the program waits at " + describe(w) + ", but the script " +
         (next_ >= steps_.size() ? std::string("has ended") : "expects " + steps_[next_].what));
    platform::requestAbort();
    closeModal(w);
    return;
  }
  Step& step = steps_[next_++];
  if (!step.actModal(w)) {
    fail("the program waits at " + describe(w) + ", but the script expects " + step.what);
    platform::requestAbort();
    if (modalUp() == w) closeModal(w);
  }
}

int Story::run() {
  platform::setUser(this);
  QTimer poller;
  poller.setInterval(1);
  QObject::connect(&poller, &QTimer::timeout, [this] { pollModal(); });
  poller.start();

  // No story may hang: past the limit the trace is printed and the run ends.
  std::mutex m;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!done.wait_for(lock, WATCHDOG_LIMIT, [&] { return finished; })) {
      std::fprintf(stderr, "flow watchdog: the story did not end in time; its trace:\n");
      for (const auto& e : platform::traceEvents())
        std::fprintf(stderr, "  %s\n", e.line().c_str());
      std::fflush(stderr);
      _exit(3);
    }
  });

  const int code = platform::runProgram(linkdexMain);
  {
    std::lock_guard lock(m);
    finished = true;
  }
  done.notify_all();
  watchdog.join();
  poller.stop();
  platform::setUser(nullptr);
  if (!failed_ && next_ < steps_.size()) {
    ADD_FAILURE() << "the program ended with code " << code << " before the script's step "
                  << next_ + 1 << ": " << steps_[next_].what;
  }
  return code;
}

std::vector<std::string> Story::messages() const {
  std::vector<std::string> out;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind != "message") continue;
    std::string line = e.fields[0] + " (" + colourWord(e.fields[1]);
    if (e.fields[2] != "-") line += ", " + e.fields[2];
    if (e.fields[3] != "seen") line += ", " + e.fields[3];
    out.push_back(line + ")");
  }
  return out;
}

std::vector<std::string> Story::boxes() const {
  std::vector<std::string> out;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "box") {
      out.push_back(e.fields[0] + " | " + e.fields[1] + " | " + e.fields[2] + " | " + e.fields[3] +
                    " -> " + e.fields[4]);
    }
  }
  return out;
}

std::vector<std::string> Story::choices() const {
  std::vector<std::string> out;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "choice") out.push_back(e.fields[0] + " -> " + e.fields[1]);
  }
  return out;
}

std::string Story::cues() const {
  std::string out;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "sound")
      out += e.fields[0] == "WAVE_1" ? "1" : e.fields[0] == "WAVE_2" ? "2" : "?";
  }
  return out;
}

std::vector<std::string> Story::events(const std::string& kind) const {
  std::vector<std::string> out;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == kind) out.push_back(e.line());
  }
  return out;
}

std::vector<std::string> Story::all() const {
  std::vector<std::string> out;
  for (const auto& e : platform::traceEvents()) out.push_back(e.line());
  return out;
}

}  // namespace flow
