// The scripted user and the story a test tells with it.
#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "core/resets.h"
#include "dlgpack/list_view.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/internal.h"
#include "platform/names.h"
#include "platform/types.h"
#include "platform/window.h"
#include "shell/startup.h"

namespace flow {
namespace {

namespace fs = std::filesystem;
namespace names = platform::names;

// Real time allowed for one whole run, measured by the watchdog thread and not by the story's own
// clock.
constexpr auto WATCHDOG_LIMIT = std::chrono::seconds(60);
// The poller fires at intervals of 1 ms, so a window that never becomes active is acted on after
// roughly 200 ms or more.
constexpr int ACTIVATION_POLLS = 200;

// Cuts or fills to exactly width bytes: "Site 1" with width 60 gets 54 spaces. It counts bytes and
// not characters, which suits fields with one byte per character.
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
  // An unknown colour is passed on as its hex value, so that a failed comparison shows which one
  // it was.
  return hex;
}

QWidget* dialogWidget() { return platform::detail::widgetOf(platform::detail::activeDialog()); }

// Keys go to the focus of the dialog that is up, else to the focus widget.
QWidget* keyTarget() {
  // A dialog without a focused child takes the key itself, so a key meant for a dialog does not
  // slip through to the main window behind it.
  if (QWidget* dialog = dialogWidget()) {
    return dialog->focusWidget() ? dialog->focusWidget() : dialog;
  }
  if (QWidget* w = QApplication::focusWidget()) return w;
  return platform::detail::mainWidget();
}

QWidget* clientArea() {
  return platform::detail::mainWidget()->findChild<QWidget*>(names::CLIENT_AREA);
}

// These three are handed to dialogControl() as its test of the control's kind.
bool isEdit(QWidget* w) { return qobject_cast<QLineEdit*>(w) != nullptr; }
bool isButton(QWidget* w) { return qobject_cast<QAbstractButton*>(w) != nullptr; }
bool isAny(QWidget*) { return true; }

// One key press and release that types a character.
void typeCharacter(QWidget* target, char32_t c) {
  const QString text = QString::fromUcs4(&c, 1);
  // Both cases of a letter share one key code and differ in the text alone: 'a' and 'A' both give
  // Key_A. Below 128 Qt's key codes for printable characters equal the character, and anything
  // above has no key of its own here.
  const int qtKey = (c >= U'a' && c <= U'z')   ? Qt::Key_A + static_cast<int>(c - U'a')
                    : (c >= U'A' && c <= U'Z') ? Qt::Key_A + static_cast<int>(c - U'A')
                    : (c < 128)                ? static_cast<int>(c)
                                               : Qt::Key_unknown;
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
  // sendEvent returns after the widget has handled the event, so whatever the press sets off has
  // run before the release is sent.
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

QAction* findMenuAction(QWidget* root, unsigned id) {
  if (!root) return nullptr;
  for (QMenu* menu : root->findChildren<QMenu*>()) {
    for (QAction* a : menu->actions()) {
      const QVariant itemId = a->property(names::LINKDEX_ID);
      // An action without the property would read as 0, so isValid() keeps it from matching id 0.
      if (itemId.isValid() && itemId.toUInt() == id) return a;
    }
  }
  return nullptr;
}

// Puts the window that is up into words for a failure message. The known object names are tried
// first; a menu is recognised by its type, and any other window is given by class and title.
std::string describe(QWidget* w) {
  const std::string name = w->objectName().toStdString();
  if (name == names::MESSAGE_BOX) {
    return "a message box '" + w->property(names::CAPTION).toString().toStdString() + "': '" +
           w->property(names::TEXT).toString().toStdString() + "'";
  }
  if (name == names::ABOUT_BOX) return "the About box";
  if (name == names::FILESELECT)
    return "the file selector '" + w->windowTitle().toStdString() + "'";
  if (name == names::LIST) {
    return "the list viewer of '" +
           w->property(names::LIST_FILE_PROPERTY).toString().toStdString() + "'";
  }
  if (name == names::INPUT_STRING) {
    return "the string prompt '" + w->windowTitle().toStdString() + "'";
  }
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
  // A popup is looked for first, because a menu can be open above a modal dialog and then takes
  // the input. While a popup is active the dialog below it is not reported, even if the popup is
  // not visible yet.
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->isVisible() ? popup : nullptr;
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->isVisible() ? modal : nullptr;
}

void closeModal(QWidget* w) {
  // reject() ends a dialog with its cancel result, so the code waiting for it carries on as after
  // a cancel. A menu or other plain widget is just closed.
  if (auto* dialog = qobject_cast<QDialog*>(w)) {
    dialog->reject();
  } else {
    w->close();
  }
}

bool clickButton(QWidget* dialog, const char* name) {
  auto* button = dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
  // A missing button is reported to the caller, which can name the step that wanted it.
  if (!button) return false;
  button->click();
  return true;
}

// Types text into a field key by key, as a user would, so that what the
// field refuses stays out.
void typeInto(QWidget* field, const std::string& text) {
  // Goes by code points, so a character that takes two UTF-16 units arrives as one key press.
  // Key_unknown leaves the text as the one thing the field can act on.
  for (const char32_t c : QString::fromStdString(text).toUcs4()) {
    const QString typed = QString::fromUcs4(&c, 1);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
  }
}

// Esc to the widget that has the focus in w, or the close box of w.
void leave(QWidget* w, bool byCloseBox) {
  if (byCloseBox) {
    w->close();
    return;
  }
  // Esc goes to the focused child, as from a keyboard, so a child that handles the key itself gets
  // its chance before the dialog does.
  QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
  QTest::keyClick(focus, Qt::Key_Escape);
}

}  // namespace

// A file that is missing or cannot be opened gives an empty string, so a test that cares about the
// difference has to check for existence as well.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the 240 bytes of one entry without a line end: name in bytes 0 to 59, address in 60 to
// 119, description in 120 to 239. Text that is too long is cut.
std::string record(const std::string& name, const std::string& address, const std::string& what) {
  return pad(name, 60) + pad(address, 60) + pad(what, 120);
}

// Entries count from 1, so records(2) holds "Site 1" and "Site 2", each followed by lineEnd, the
// last one too. The same n and lineEnd give the same bytes, which lets tests compare whole files.
std::string records(int n, const std::string& lineEnd) {
  std::string out;
  for (int i = 1; i <= n; ++i) {
    out += record("Site " + std::to_string(i), "http://www.example.org/" + std::to_string(i),
                  "Entry number " + std::to_string(i)) +
           lineEnd;
  }
  return out;
}

// Sets up a folder and a program state of its own. The seams, the trace and the current folder
// belong to the whole process, so two stories cannot be alive side by side.
Story::Story() {
  previousFolder_ = fs::current_path().string();
  // mkdtemp writes the final name over the X's, so this must be a writable array. root_ takes its
  // copy from the returned pointer before the array goes away.
  char pattern[] = "/tmp/linkdex-flow-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) throw std::runtime_error("cannot make a temporary folder");
  // The story's folder sits one level inside the one removed, so a name with
  // "../" that a broken refusal lets through still lands inside that.
  root_ = made;
  folder_ = root_ + "/work";
  fs::create_directory(folder_);
  // The program under test starts here, so names it uses without a folder land in the story.
  fs::current_path(folder_);

  // The resets come before the settings below, which would otherwise be wiped again. The trace is
  // emptied as well, so messages(), boxes() and the like report this story alone.
  platform::resetSeams();
  platform::keepTraceEvents(true);
  platform::clearTrace();
  resetAllState();
  auto& s = platform::seams();
  s.instantClock = true;
  s.silent = true;
  s.recordLaunches = true;
  // Timers wait for a tick() step, so the clock cannot change anything between two steps of a
  // script.
  s.manualTimers = true;
  s.desktopWidth = 1024;
  s.desktopHeight = 768;
  s.freeMemory = 16 * 1024 * 1024;
  // The low byte is 3 and the high byte 95, together 24323.
  s.version = (95u << 8) | 3u;
  s.mouse = true;
  // No printer: a story never reaches the machine's own.
  s.printerPorts = std::array<int, 4>{0, 0, 0, 0};
  s.profileDevice = ",,,";
  // A fixed moment, so that text made from the date or time is the same in each run.
  s.now = platform::LocalTime{1998, 3, 4, 3, 13, 5, 9};
  // Every volume of a story answers; a loaded machine may take its time.
  s.volumeAnswerMs = 120000;
}

// The folder has to be left before it is removed. The calls that take an error code do not throw
// on a failing file operation, which matters in a destructor.
Story::~Story() {
  platform::setUser(nullptr);
  platform::resetSeams();
  std::error_code ec;
  fs::current_path(previousFolder_, ec);
  fs::remove_all(root_, ec);
}

// Replaces a file that is already there. The stream closes on return, so the bytes are on disk
// before the program starts. A folder in the name must have been made beforehand.
Story& Story::file(const std::string& name, const std::string& bytes) {
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
  return *this;
}

std::string Story::path(const std::string& name) const { return folder_ + "/" + name; }

// Steps are only queued here; run() plays them in this order. None may be added from within a
// step, because waiting() and pollModal() hold references into the list while a step acts.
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
  return add({"pressing '" + text.toStdString() + "'", false,
              [c] { typeCharacter(keyTarget(), c); }, nullptr});
}

Story& Story::key(int qtKey, int mods) {
  // The target is looked up when the step runs and not when the script is written, because the
  // focus depends on what came before.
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
                // Triggers the action directly, without opening the menu, so no popup appears for
                // the poller to deal with.
                QAction* a = findMenuAction(platform::detail::mainWidget(), id);
                if (!a) {
                  fail("the menu has no item " + std::to_string(id));
                  // Leaves the program at once, as there is no action to trigger. fail() alone
                  // would return and go on to the null pointer.
                  throw platform::ProgramExit{-1};
                }
                a->trigger();
              },
              nullptr});
}

namespace {
QToolButton* toolbarButton(int commandId) {
  QWidget* main = platform::detail::mainWidget();
  // Before a main window exists the loop runs over an empty list and the result is null. A button
  // without the property reads as 0, so 0 cannot serve as a command id here.
  for (auto* b : main ? main->findChildren<QToolButton*>() : QList<QToolButton*>()) {
    if (b->property("linkdexCommand").toInt() == commandId) return b;
  }
  return nullptr;
}
}  // namespace

Story& Story::button(int commandId) {
  return add({"the toolbar button " + std::to_string(commandId), false,
              [this, commandId] {
                QToolButton* b = toolbarButton(commandId);
                // failStep() throws, so the button is not null after this test; the other toolbar
                // steps rely on the same thing.
                if (!b)
                  failStep("the toolbar button " + std::to_string(commandId), "it is not there");
                QTest::mouseClick(b, Qt::LeftButton);
              },
              nullptr});
}

Story& Story::rightClickOn(int commandId) {
  return add({"a right click on the toolbar button " + std::to_string(commandId), false,
              [this, commandId] {
                QToolButton* b = toolbarButton(commandId);
                if (!b)
                  failStep("the toolbar button " + std::to_string(commandId), "it is not there");
                QTest::mouseClick(b, Qt::RightButton);
              },
              nullptr});
}

Story& Story::restOn(int commandId) {
  return add({"the mouse on the toolbar button " + std::to_string(commandId), false,
              [this, commandId] {
                QToolButton* b = toolbarButton(commandId);
                if (!b)
                  failStep("the toolbar button " + std::to_string(commandId), "it is not there");
                const QPoint centre = b->rect().center();
                // The help event is sent straight to the button, so the step does not have to wait
                // for the delay a resting mouse would need.
                QHelpEvent help(QEvent::ToolTip, centre, b->mapToGlobal(centre));
                QApplication::sendEvent(b, &help);
              },
              nullptr});
}

Story& Story::hoverMenu(unsigned id) {
  return add({"menu item " + std::to_string(id) + " highlighted", false,
              [this, id] {
                QWidget* main = platform::detail::mainWidget();
                QAction* a = nullptr;
                // Id 0 stands for a separator, which has no id of its own: the first one found in
                // the menus is taken.
                if (id == 0) {
                  for (QMenu* m : main->findChildren<QMenu*>()) {
                    for (QAction* s : m->actions()) {
                      if (s->isSeparator() && !a) a = s;
                    }
                  }
                } else {
                  a = findMenuAction(main, id);
                }
                if (!a) failStep("menu item " + std::to_string(id), "the menu has none");
                // Sends the signal of a highlighted item without opening the menu or choosing the
                // item.
                a->hover();
              },
              nullptr});
}

Story& Story::closeBox() {
  return add({"the close box", false,
              [] {
                QWidget* dialog = dialogWidget();
                // A dialog without a close box is left alone and the main window is asked to close
                // instead.
                if (dialog && dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint)) {
                  dialog->close();
                } else {
                  platform::detail::mainWidget()->close();
                }
              },
              nullptr});
}

Story& Story::altF4() { return key(Qt::Key_F4, Qt::AltModifier); }

Story& Story::rightClick() {
  return add(
      {"a right click", false,
       [] { QTest::mouseClick(clientArea(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50)); },
       nullptr});
}

Story& Story::tick() {
  // Fires the timers that manualTimers holds back.
  return add({"a clock tick", false, [] { platform::fireTimers(); }, nullptr});
}

// The assertion runs when the program next waits for plain input, so the effects of the steps
// before it are complete. It is not a modal step: a window that comes up while it is next in line
// fails the story. look() is for that.
Story& Story::check(std::function<void()> assertion) {
  return add({"a check", false, std::move(assertion), nullptr});
}

// Does not return. Callers use the pointer they have just tested without a further check.
void Story::failStep(const std::string& what, const std::string& why) {
  fail("the script expects " + what + ", but " + why);
  throw platform::ProgramExit{-1};
}

// Finds a control a user could really work with. The tests go from dialog to control to kind to
// usable, so the message names the first thing that is wrong. Because isKind has passed, a caller
// may cast the result without testing it for null.
QWidget* Story::dialogControl(const std::string& what, int controlId, const char* kindName,
                              bool (*isKind)(QWidget*)) {
  HWND dialog = platform::detail::activeDialog();
  if (!dialog) failStep(what, "no dialog is up; the program waits for input in " + where_);
  const std::string named = "the dialog '" + GetWindowText(dialog) + "'";
  QWidget* control = platform::detail::widgetOf(GetDlgItem(dialog, controlId));
  const std::string id = std::to_string(controlId);
  if (!control) failStep(what, named + " has no control " + id);
  if (!isKind(control)) failStep(what, "control " + id + " of " + named + " is not " + kindName);
  if (!control->isVisible() || !control->isEnabled()) {
    failStep(what, "control " + id + " of " + named + " cannot be used (hidden or disabled)");
  }
  return control;
}

Story& Story::type(int controlId, const std::string& utf8) {
  const std::string what = "typing '" + utf8 + "' into control " + std::to_string(controlId);
  return add({what, false,
              [this, what, controlId, utf8] {
                auto* edit = qobject_cast<QLineEdit*>(
                    dialogControl(what, controlId, "an edit field", isEdit));
                // As a click after the text would: the focus, the cursor at the end.
                edit->setFocus(Qt::MouseFocusReason);
                // Moves to the end without selecting, so the typed text is added to what the field
                // holds.
                edit->end(false);
                for (char32_t c :
                     QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4()) {
                  typeCharacter(edit, c);
                }
              },
              nullptr});
}

Story& Story::setText(int controlId, const std::string& utf8) {
  const std::string what = "pasting '" + utf8 + "' over control " + std::to_string(controlId);
  return add({what, false,
              [this, what, controlId, utf8] {
                auto* edit = qobject_cast<QLineEdit*>(
                    dialogControl(what, controlId, "an edit field", isEdit));
                edit->setFocus(Qt::MouseFocusReason);
                edit->selectAll();
                // insert() replaces the selection in one go, unlike the separate keys of type(),
                // and the field's own length limit and validator still apply.
                edit->insert(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
              },
              nullptr});
}

Story& Story::click(int controlId) {
  const std::string what = "a click on control " + std::to_string(controlId);
  return add({what, false,
              [this, what, controlId] {
                QTest::mouseClick(dialogControl(what, controlId, "a button", isButton),
                                  Qt::LeftButton);
              },
              nullptr});
}

Story& Story::altKey(char letter) {
  const std::string what = std::string("Alt+") + letter + " in a dialog";
  return add({what, false,
              [this, what, letter] {
                // Without a dialog the key would reach the main window and could open its menu, so
                // the step fails instead.
                if (!dialogWidget()) {
                  failStep(what, "no dialog is up; the program waits for input in " + where_);
                }
                QTest::keyClick(keyTarget(), letter, Qt::AltModifier);
              },
              nullptr});
}

Story& Story::rightPress(int controlId) {
  const std::string what = controlId == 0
                               ? std::string("the right button pressed")
                               : "the right button pressed on control " + std::to_string(controlId);
  return add({what, false,
              [this, what, controlId] {
                // Control 0 means no control in particular: the dialog that is up, or else the
                // client area.
                QWidget* target = controlId != 0
                                      ? dialogControl(what, controlId, "a control", isAny)
                                  : dialogWidget() ? dialogWidget()
                                                   : clientArea();
                // Kept before the press is sent, so that a release step reached while the press is
                // still being handled finds it.
                pressedOn_ = target;
                QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
              },
              nullptr});
}

Story& Story::releaseButtons() {
  return add({"the mouse buttons released", false,
              [this] {
                if (!pressedOn_) {
                  failStep("the mouse buttons released",
                           "the script holds no button down where it pressed it");
                }
                // The release goes to the widget that got the press, at the same point, whatever
                // has come up in between.
                QTest::mouseRelease(pressedOn_, Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
                pressedOn_ = nullptr;
              },
              nullptr});
}

Story& Story::closeAbout() {
  // A modal step returns false when the window is not the one it expects, and pollModal() turns
  // that into a failure naming both.
  return add({"the About box", true, nullptr, [](QWidget* w) {
                return w->objectName() == names::ABOUT_BOX && clickButton(w, "IDOK");
              }});
}

Story& Story::answer(int id, const std::string& expectedText) {
  return add({std::string("a message box answered ") + platform::answerName(id), true, nullptr,
              [this, id, expectedText](QWidget* w) {
                if (w->objectName() != names::MESSAGE_BOX) return false;
                const std::string text = w->property(names::TEXT).toString().toStdString();
                // An empty expectedText accepts any text. A wrong text is recorded, yet the box is
                // still answered, so that the program can go on to where the failed story is
                // ended.
                if (!expectedText.empty() && text != expectedText) {
                  fail("the box says '" + text + "', the script expected '" + expectedText + "'");
                }
                // The buttons bear the names of their answers, so IDOK is looked up as "IDOK".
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
                // Lines count from 0 and include separators. A line past the end is refused, so a
                // list shorter than the script believes ends the story.
                if (!menu || line < 0 || line >= menu->actions().size()) return false;
                {
                  // Straight to the line: its help text is highlight()'s to show.
                  const QSignalBlocker quiet(menu);
                  menu->setActiveAction(menu->actions()[line]);
                }
                QTest::keyClick(menu, Qt::Key_Return);
                return true;
              }});
}

Story& Story::highlight(int line) {
  return add({"a choice list, line " + std::to_string(line) + " highlighted", true, nullptr,
              [line](QWidget* w) {
                auto* menu = qobject_cast<QMenu*>(w);
                if (!menu || line < 0 || line >= menu->actions().size()) return false;
                // Here the signal is let through, so the program can show the line's help text.
                // The list stays up, and a later step has to pick a line or dismiss it.
                menu->setActiveAction(menu->actions()[line]);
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

Story& Story::chooseFile(const std::string& nameOrPath, const std::string& expectedTitle) {
  return add({"the file selector, choosing '" + nameOrPath + "'", true, nullptr,
              [this, nameOrPath, expectedTitle](QWidget* w) {
                if (w->objectName() != names::FILESELECT) return false;
                const std::string title = w->windowTitle().toStdString();
                if (!expectedTitle.empty() && title != expectedTitle) {
                  fail("the file selector is titled '" + title + "', the script expected '" +
                       expectedTitle + "'");
                }
                auto* field = w->findChild<QLineEdit*>(names::FILESELECT_NAME_FIELD);
                if (!field) return false;
                // The name is put in whole, without key events, so a long path takes no time and
                // the field does not report it as typed by the user.
                field->setText(QString::fromStdString(nameOrPath));
                QTest::keyClick(field, Qt::Key_Return);
                return true;
              }});
}

Story& Story::cancelFile(bool byCloseBox) {
  return add({byCloseBox ? "the file selector, closed" : "the file selector, Esc", true, nullptr,
              [byCloseBox](QWidget* w) {
                if (w->objectName() != names::FILESELECT) return false;
                leave(w, byCloseBox);
                return true;
              }});
}

Story& Story::closeList(const std::string& expectedFile, int expectedLineCount,
                        std::function<void()> meanwhile) {
  return add(
      {"the list viewer, closed", true, nullptr,
       [this, expectedFile, expectedLineCount, meanwhile](QWidget* w) {
         if (w->objectName() != names::LIST) return false;
         const std::string file = w->property(names::LIST_FILE_PROPERTY).toString().toStdString();
         const bool bare = expectedFile.find('/') == std::string::npos;
         // A name without a slash is compared with the last part of the path alone:
         // "/tmp/x/Linkdex.tmp" matches "Linkdex.tmp". If the shown file has no slash either, npos
         // + 1 is 0 and the whole name is kept.
         const std::string compared = bare ? file.substr(file.find_last_of('/') + 1) : file;
         if (!expectedFile.empty() && compared != expectedFile) {
           fail("the list viewer shows '" + file + "', the script expected '" + expectedFile + "'");
         }
         const int count = w->property(names::LIST_LINE_COUNT_PROPERTY).toInt();
         // A negative count accepts any number of lines.
         if (expectedLineCount >= 0 && count != expectedLineCount) {
           fail("the list viewer was given line count " + std::to_string(count) +
                ", the script expected " + std::to_string(expectedLineCount));
         }
         auto* view = w->findChild<ListView*>(names::LIST_VIEW);
         if (!view) return false;
         // The rows are copied before Esc, as the view may be gone afterwards. meanwhile also runs
         // now, when the file being listed can still be read.
         listShown_ = view->shownRows();
         if (meanwhile) meanwhile();
         QTest::keyClick(view, Qt::Key_Escape);
         return true;
       }});
}

Story& Story::enterText(const std::string& text, const std::string& expectedTitle) {
  return add({"the string prompt, entering '" + text + "'", true, nullptr,
              [this, text, expectedTitle](QWidget* w) {
                if (w->objectName() != names::INPUT_STRING) return false;
                const std::string title = w->windowTitle().toStdString();
                if (!expectedTitle.empty() && title != expectedTitle) {
                  fail("the string prompt is titled '" + title + "', the script expected '" +
                       expectedTitle + "'");
                }
                auto* field = w->findChild<QLineEdit*>(names::INPUT_FIELD);
                if (!field) return false;
                // Selects the text offered, so that typing replaces it. An empty text needs the
                // Delete key, because typing nothing would leave the offered text in place.
                field->selectAll();
                if (!text.empty()) {
                  typeInto(field, text);
                } else {
                  QTest::keyClick(field, Qt::Key_Delete);
                }
                QTest::keyClick(field, Qt::Key_Return);
                return true;
              }});
}

Story& Story::cancelInput(bool byCloseBox) {
  return add({byCloseBox ? "the string prompt, closed" : "the string prompt, Esc", true, nullptr,
              [byCloseBox](QWidget* w) {
                if (w->objectName() != names::INPUT_STRING) return false;
                leave(w, byCloseBox);
                return true;
              }});
}

Story& Story::inDialog(const std::string& objectName, std::function<void(QWidget*)> act) {
  return add(
      {"the dialog " + objectName, true, nullptr, [objectName, act = std::move(act)](QWidget* w) {
         if (w->objectName().toStdString() != objectName) return false;
         // Acts once the poll has returned, so that a box the dialog brings
         // up in turn is polled as well.
         QTimer::singleShot(0, w, [w, act] { act(w); });
         return true;
       }});
}

// Leaves the window up, so the next step has to deal with the same window.
Story& Story::look(std::function<void(QWidget*)> at) {
  return add({"a look at what is up", true, nullptr, [at = std::move(at)](QWidget* w) {
                at(w);
                return true;
              }});
}

// Records the failure without throwing. From then on waiting() ends the program at its next wait,
// and pollModal() closes each window it finds.
void Story::fail(const std::string& text) {
  failed_ = true;
  ADD_FAILURE() << text;
}

// Called when the program wants input, with a word on where. It plays one step, or ends the
// program: with -1 after a failure, with STILL_RUNNING when the script is used up, which is the
// normal end of a story that does not quit.
void Story::waiting(std::string_view where) {
  if (failed_) throw platform::ProgramExit{-1};
  if (next_ >= steps_.size()) throw platform::ProgramExit{STILL_RUNNING};
  Step& step = steps_[next_];
  if (step.modal) {
    fail("the script expects " + step.what + ", but the program waits for input in " +
         std::string(where));
    throw platform::ProgramExit{-1};
  }
  // Moves on before acting, because the step may open a window whose own steps are played by
  // pollModal() before act() returns.
  ++next_;
  where_ = std::string(where);
  step.act();
}

void Story::pollModal() {
  // Runs from the poller's timer, also inside the event loop of a modal window, where waiting() is
  // not reached.
  QWidget* w = modalUp();
  if (!w) return;
  if (failed_) {
    closeModal(w);
    return;
  }
  if (next_ >= steps_.size() || !steps_[next_].modal) {
    fail("the program waits at " + describe(w) + ", but the script " +
         (next_ >= steps_.size() ? std::string("has ended") : "expects " + steps_[next_].what));
    // Asks for the end instead of throwing, since Qt does not support exceptions leaving a slot.
    // Closing the window lets the program get back to where it can stop.
    platform::requestAbort();
    closeModal(w);
    return;
  }
  // A user types only into a window that has the focus; a window that never
  // gets it is acted on all the same after a while.
  if (!QApplication::activePopupWidget() && QApplication::activeWindow() != w &&
      ++activationPolls_ < ACTIVATION_POLLS) {
    return;
  }
  activationPolls_ = 0;
  Step& step = steps_[next_++];
  if (!step.actModal(w)) {
    fail("the program waits at " + describe(w) + ", but the script expects " + step.what);
    platform::requestAbort();
    // The step may have closed the window or opened another, so this one is closed only if it is
    // still on top.
    if (modalUp() == w) closeModal(w);
  }
}

int Story::run() {
  platform::setUser(this);
  QTimer poller;
  // The timer lives in this thread, so steps and checks run where the widgets live and need no
  // lock.
  poller.setInterval(1);
  QObject::connect(&poller, &QTimer::timeout, [this] { pollModal(); });
  poller.start();

  // No story may hang: past the limit the trace is printed and the run ends.
  std::mutex m;
  std::condition_variable done;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    // The predicate covers a run that ends before the thread begins to wait, as well as wake-ups
    // without a notification.
    if (!done.wait_for(lock, WATCHDOG_LIMIT, [&] { return finished; })) {
      std::fprintf(stderr, "flow watchdog: the story did not end in time; its trace:\n");
      for (const auto& e : platform::traceEvents())
        std::fprintf(stderr, "  %s\n", e.line().c_str());
      std::fflush(stderr);
      // Leaves without running destructors, since the main thread may be stuck and cannot be
      // unwound. The story's folder stays on disk in that case.
      _exit(3);
    }
  });

  const int code = platform::runProgram(linkdexMain);
  {
    std::lock_guard lock(m);
    // Set under the lock, so the watchdog cannot miss it between testing the flag and going to
    // sleep.
    finished = true;
  }
  done.notify_all();
  // The thread uses m, done and finished by reference, so it must have ended before they go out of
  // scope. Destroying a thread that is not joined would also terminate the process.
  watchdog.join();
  poller.stop();
  platform::setUser(nullptr);
  // Steps left over mean that the program ended early. After another failure they are expected and
  // not reported again. The step is counted from 1 in the message.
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
    // The third field is left out when it is "-", and the fourth when the message was seen, so a
    // usual one reads "LINKS.IDX contains 10 items! (blue, 18)".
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
      // Four fields joined by bars and then the answer, so one comparison covers what the box said
      // and how the script answered it.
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

// One character for each sound in the order played. A sound that is neither of the two known ones
// shows as "?", so it cannot go unnoticed in a comparison.
std::string Story::cues() const {
  std::string out;
  for (const auto& e : platform::traceEvents()) {
    if (e.kind == "sound")
      out += e.fields[0] == "WAVE_1" ? "1" : e.fields[0] == "WAVE_2" ? "2" : "?";
  }
  return out;
}

// Gives the raw trace lines of one kind, for what the other lists do not cover, such as prompts
// and selectors.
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
