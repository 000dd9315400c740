// The help viewer, a window of its own beside the program, and the command
// prompt, which opens the user's terminal.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <string>

#include "core/ansi.h"
#include "platform/dialogs.h"
#include "platform/internal.h"
#include "platform/testing.h"

namespace {

using platform::detail::qs;

constexpr qint64 MAX_HELP_BYTES = 4 * 1024 * 1024;

const char* const HELP_ON_HELP =
    "<h2>Using the help viewer</h2>"
    "<p>The viewer shows the program's help file, <b>LINKDEX.HLP</b>, found in the current "
    "folder, or else among the files installed with the program. It may hold plain text or "
    "HTML.</p>"
    "<ul>"
    "<li>Scroll with the mouse wheel, the scroll bar, the arrow keys, Page Up and Page Down; "
    "Home and End go to the start and the end.</li>"
    "<li>Click an underlined link to go to the part it names; Alt+Left goes back and "
    "Alt+Right forward again.</li>"
    "<li>Text can be selected with the mouse and copied with Ctrl+C.</li>"
    "<li>Close the viewer with its Close button or Esc. The program keeps running while the "
    "viewer is open.</li>"
    "</ul>";

// The help file's text, or a plain explanation of why it cannot be shown.
struct HelpText {
  QString text;
  // Stays false for readHelpFile's explanations, so a file name with "<" in it is shown literally.
  bool html = false;
};

HelpText readHelpFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {"The help file " + name + " cannot be opened: " + file.errorString() + "."};
  }
  // One byte more than the limit is asked for: a file of exactly 4194304 bytes passes, while a
  // larger one yields 4194305 and is refused without being read whole.
  const QByteArray bytes = file.read(MAX_HELP_BYTES + 1);
  if (bytes.size() > MAX_HELP_BYTES) {
    return {"The help file " + name + " is larger than " +
            QString::number(MAX_HELP_BYTES / (1024 * 1024)) + " MB and is not shown."};
  }
  // Tested before decoding, because a zero byte is valid UTF-8 and would pass the error check
  // below.
  if (bytes.contains('\0')) {
    return {"The help file " + name + " is not a text or HTML file and cannot be shown."};
  }
  // Stateless makes a sequence cut off at the end of the file count as an error instead of being
  // held for a next call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder converts only when its result becomes a QString, so this has to come before
  // hasError is asked.
  QString text = utf8(bytes);
  if (utf8.hasError()) {
    // Not UTF-8: the old files were written in the ANSI code page.
    text =
        qs(ansiToUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  }
  const QString suffix = QFileInfo(path).suffix().toLower();
  // Content or suffix decides: a .HLP file that begins with "<" after any blanks is HTML, and so
  // is a .HTM file that begins with plain words.
  const bool html = text.trimmed().startsWith(u'<') || suffix == "htm" || suffix == "html";
  return {text, html};
}

// The viewer deletes itself on closing, and the QPointer then turns null, which is how openViewer
// knows to build a new one.
QPointer<QWidget> helpViewer;

// Reuses the open viewer if there is one; parent counts only when a window is built.
QTextBrowser* openViewer(QWidget* parent) {
  if (!helpViewer) {
    // Qt::Window keeps it a top-level window although it has a parent, which still deletes it
    // along with itself.
    auto* window = new QWidget(parent, Qt::Window);
    window->setObjectName("helpViewer");
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* browser = new QTextBrowser;
    browser->setObjectName("helpText");
    browser->setOpenExternalLinks(true);
    auto* close = new QPushButton("&Close");
    close->setObjectName("close");
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(browser, 1);
    layout->addLayout(row);
    window->resize(640, 480);
    helpViewer = window;
  }
  // Found by object name, which must match the one given to the browser above.
  return helpViewer->findChild<QTextBrowser*>("helpText");
}

}  // namespace

bool WinHelp(HWND owner, std::string_view file, UINT command, unsigned long /*data*/) {
  const bool contents = command == HELP_INDEX;
  platform::trace("launch",
                  {"help", std::string(file), contents ? "HELP_INDEX" : "HELP_HELPONHELP"});
  // When launches are only recorded, the trace entry is the whole effect and no window is made.
  if (platform::seams().recordLaunches) return true;
  if (command != HELP_INDEX && command != HELP_HELPONHELP) return false;

  QTextBrowser* browser = openViewer(platform::detail::ownerWidget(owner));
  if (contents) {
    const QString path = qs(file);
    // A failed read is no failure of the call: the explanation appears in the viewer and the
    // answer is still true.
    const HelpText help = readHelpFile(path);
    helpViewer->setWindowTitle("LinkDex Help - " + QFileInfo(path).fileName());
    // Lets relative links and pictures in the help file resolve from its own folder.
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    if (help.html) {
      browser->setHtml(help.text);
    } else {
      browser->setPlainText(help.text);
    }
  } else {
    helpViewer->setWindowTitle("LinkDex Help - Using Help");
    browser->setHtml(HELP_ON_HELP);
  }
  helpViewer->show();
  // A viewer that was already open may lie behind other windows, where show alone would not bring
  // it forward.
  helpViewer->raise();
  helpViewer->activateWindow();
  return true;
}

namespace {

constexpr int STARTED = 33;   // above 31: the program runs
constexpr int NOT_FOUND = 2;  // the file was not found

// The user's own terminal first, then the usual ones of the desktop.
QStringList terminalCommand() {
  // TERMINAL may carry arguments: "xterm -bw 2" splits into three parts, of which the first is
  // replaced by its full path and the rest are kept. If that program is not found, the list below
  // is tried.
  QStringList fromEnvironment = QProcess::splitCommand(qEnvironmentVariable("TERMINAL"));
  if (!fromEnvironment.isEmpty()) {
    const QString found = QStandardPaths::findExecutable(fromEnvironment.first());
    if (!found.isEmpty()) {
      fromEnvironment.first() = found;
      return fromEnvironment;
    }
  }
  for (const char* name :
       {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "xterm"}) {
    // The order is the preference; the first one installed wins and runs without arguments.
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) return {found};
  }
  return {};
}

bool isCommandPrompt(std::string_view commandLine) {
  // Only the first word counts, in any case: "COMMAND.COM /K" matches, but a name with a path
  // before it does not.
  const QString program = qs(commandLine).trimmed().section(u' ', 0, 0);
  return program.compare("command.com", Qt::CaseInsensitive) == 0;
}

}  // namespace

int WinExec(std::string_view commandLine, int /*show*/) {
  // Only the prompt is ever started; nothing else of the old system exists.
  if (!isCommandPrompt(commandLine)) {
    platform::trace("launch", {"refused", std::string(commandLine)});
    return NOT_FOUND;
  }
  platform::trace("launch", {"terminal", std::string(commandLine)});
  // Tested before recordLaunches, so with both set the answer is that no terminal was found.
  if (platform::seams().noTerminal) return NOT_FOUND;
  if (platform::seams().recordLaunches) return STARTED;
  QStringList command = terminalCommand();
  if (command.isEmpty()) return NOT_FOUND;
  // Leaves only the arguments in command, as startDetached takes the program separately.
  const QString program = command.takeFirst();
  // Detached, the terminal outlives this program. It opens in the current folder, and nothing from
  // commandLine is passed to it.
  return QProcess::startDetached(program, command, QDir::currentPath()) ? STARTED : NOT_FOUND;
}
