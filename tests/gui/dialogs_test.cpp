// Message boxes, the About box, the help viewer and the command prompt on
// real widgets.
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform_helpers.h"

namespace {

// Every test starts with default seams, no pending abort and an empty trace, so tests can index
// traceEvents() from 0. Windows and messages are dropped afterwards, so a box or window left by
// one test is not found by the next.
class BoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::clearAbort();
    platform::clearTrace();
  }
  void TearDown() override {
    platform::detail::resetWindows();
    platform::detail::resetMessages();
  }
};

// Finds the button by object name, which is the name of its answer, such as IDYES. A missing
// button is a fatal failure, but ASSERT_NE returns from this function only: the caller carries on
// and the box has not been answered by it.
void click(QWidget* box, const char* name) {
  auto* button = box->findChild<QPushButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Each row gives a button style, an action done on the box while the call blocks, and the answer
// the call must then return. To cover another way of answering, add a row.
TEST_F(BoxTest, AnswersByButtonKeyAndCloseBox) {
  struct Case {
    const char* name;
    UINT style;
    std::function<void(QWidget*)> act;
    int expected;
  };
  // The key is captured by value, because the returned action runs long after this call has ended.
  auto key = [](Qt::Key k) { return [k](QWidget* box) { QTest::keyClick(box, k); }; };
  // Esc and the close box leave a Yes/No box up; it still has to be answered.
  auto ignoredThen = [](std::function<void(QWidget*)> first, const char* button) {
    // Two steps in one action: the first must leave the box visible, the second answers it.
    // Without the second step the blocking call would have no answer to return.
    return [first, button](QWidget* box) {
      first(box);
      QApplication::processEvents();
      EXPECT_TRUE(box->isVisible());
      click(box, button);
    };
  };
  // What Esc gives depends on the buttons. With a Cancel button it answers IDCANCEL, with OK alone
  // it answers IDOK, and with Yes/No it answers nothing, so those rows need a button click to
  // finish.
  const Case cases[] = {
      {"Yes button", MB_YESNO, [](QWidget* b) { click(b, "IDYES"); }, IDYES},
      {"No button", MB_YESNO, [](QWidget* b) { click(b, "IDNO"); }, IDNO},
      {"Enter gives the first button", MB_YESNO, key(Qt::Key_Return), IDYES},
      {"letter N", MB_YESNO, key(Qt::Key_N), IDNO},
      {"Esc on Yes/No", MB_YESNO, ignoredThen(key(Qt::Key_Escape), "IDNO"), IDNO},
      {"close box on Yes/No", MB_YESNO, ignoredThen([](QWidget* b) { b->close(); }, "IDYES"),
       IDYES},
      {"Esc on OK/Cancel", MB_OKCANCEL, key(Qt::Key_Escape), IDCANCEL},
      {"close box on OK/Cancel", MB_OKCANCEL, [](QWidget* b) { b->close(); }, IDCANCEL},
      {"Enter on OK/Cancel", MB_OKCANCEL, key(Qt::Key_Return), IDOK},
      {"Esc on OK", MB_OK, key(Qt::Key_Escape), IDOK},
      {"Esc on Yes/No/Cancel", MB_YESNOCANCEL, key(Qt::Key_Escape), IDCANCEL},
      {"Cancel button", MB_YESNOCANCEL, [](QWidget* b) { click(b, "IDCANCEL"); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to exist before the call below, which does not return until the box is answered. It is
    // built anew for each row, so timedOut() speaks for that row alone.
    gui_test::ModalDriver driver(gui_test::modalNamed("BWCCMessageBox"), c.act);
    EXPECT_EQ(BWCCMessageBox(nullptr, "Question?", "Caption", c.style | MB_ICONQUESTION),
              c.expected);
    EXPECT_FALSE(driver.timedOut());
  }
}

TEST_F(BoxTest, ShowsTextCaptionAndButtonsAsTheOldBoxDid) {
  HWND window = createMainWindow("LinkDex v3.3", 0, 0, 640, 400);
  const UINT style = MB_YESNO | MB_ICONQUESTION;
  QString label, title, owner;
  QStringList buttons;
  QVariant styleProperty;
  // The action copies out what it needs while the box is up, and the checks wait until the call
  // has returned. An owner of "" would mean the box had no parent.
  gui_test::ModalDriver driver(gui_test::modalNamed("BWCCMessageBox"), [&](QWidget* box) {
    label = box->findChild<QLabel*>("text")->text();
    title = box->windowTitle();
    styleProperty = box->property("style");
    owner = box->parentWidget() != nullptr ? box->parentWidget()->windowTitle() : "";
    for (auto* b : box->findChildren<QPushButton*>()) buttons << b->objectName();
    click(box, "IDNO");
  });
  // The text goes in with "&&" and must show as a single "&", both in the label and in the trace.
  // The owner handed in has the same title as the caption, so title and owner are compared with
  // the same string.
  EXPECT_EQ(BWCCMessageBox(window, "DATA modified in WEB INDEX && NOT saved! Are you sure?",
                           "LinkDex v3.3", style),
            IDNO);
  EXPECT_EQ(label, "DATA modified in WEB INDEX & NOT saved! Are you sure?");
  EXPECT_EQ(title, "LinkDex v3.3");
  EXPECT_EQ(owner, "LinkDex v3.3");
  EXPECT_EQ(styleProperty.toUInt(), style);
  // Sorted so that the check depends on which buttons exist and not on the order in which
  // findChildren returns them.
  buttons.sort();
  EXPECT_EQ(buttons, QStringList({"IDNO", "IDYES"}));
  // Traced as it is shown, and again with its answer.
  ASSERT_EQ(platform::traceEvents().size(), 2u);
  EXPECT_EQ(platform::traceEvents()[0].kind, "shown");
  EXPECT_EQ(platform::traceEvents()[0].fields,
            std::vector<std::string>({"box", "LinkDex v3.3",
                                      "DATA modified in WEB INDEX & NOT saved! Are you sure?",
                                      "MB_YESNO|MB_ICONQUESTION", "main"}));
  // The closing event repeats the fields of the "shown" event without the leading "box" and adds
  // the answer at the end.
  EXPECT_EQ(platform::traceEvents()[1].kind, "box");
  EXPECT_EQ(platform::traceEvents()[1].fields,
            std::vector<std::string>({"LinkDex v3.3",
                                      "DATA modified in WEB INDEX & NOT saved! Are you sure?",
                                      "MB_YESNO|MB_ICONQUESTION", "main", "IDNO"}));
}

// Each icon is painted in its own colour: a wrong mapping shows here.
TEST_F(BoxTest, IconFollowsTheStyle) {
  struct Case {
    UINT icon;
    QColor expected;
  };
  // Stops at the first pixel that passes the test, so one matching pixel anywhere in the icon is
  // enough.
  auto hasColour = [](const QImage& image, const std::function<bool(QColor)>& test) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (test(image.pixelColor(x, y))) return true;
    return false;
  };
  const Case cases[] = {{MB_ICONHAND, QColor(220, 0, 0)},
                        {MB_ICONEXCLAMATION, QColor(255, 230, 0)},
                        {MB_ICONQUESTION, QColor(0, 0, 200)},
                        {MB_ICONINFORMATION, QColor(0, 0, 200)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    QImage icon;
    // The pixmap is turned into a QImage held by the test, so it can still be searched after the
    // box has been answered.
    gui_test::ModalDriver driver(gui_test::modalNamed("BWCCMessageBox"), [&](QWidget* box) {
      icon = box->findChild<QLabel*>("icon")->pixmap().toImage();
      click(box, "IDOK");
    });
    BWCCMessageBox(nullptr, "Text", "Caption", MB_OK | c.icon);
    ASSERT_FALSE(icon.isNull());
    // Only fully opaque pixels count, and each channel may be off by up to 39. For MB_ICONHAND,
    // expected at 220, 0, 0, that accepts red from 181 up with green and blue from 0 to 39.
    EXPECT_TRUE(hasColour(icon, [&](QColor p) {
      return p.alpha() == 255 && std::abs(p.red() - c.expected.red()) < 40 &&
             std::abs(p.green() - c.expected.green()) < 40 &&
             std::abs(p.blue() - c.expected.blue()) < 40;
    }));
  }
  // With no icon bits in the style the box must have no "icon" label at all. The pointer is only
  // compared with null after the call and never followed, as the box may be gone by then.
  QWidget* iconLabel = nullptr;
  gui_test::ModalDriver driver(gui_test::modalNamed("BWCCMessageBox"), [&](QWidget* box) {
    iconLabel = box->findChild<QLabel*>("icon");
    click(box, "IDOK");
  });
  BWCCMessageBox(nullptr, "No icon", "Caption", MB_OK);
  EXPECT_EQ(iconLabel, nullptr);
}

// The application text is split at "#": the part before it becomes the window title, the part
// after it the bold first line. The other text is a label of its own. The trace holds the pieces
// already split.
TEST_F(BoxTest, AboutBoxSplitsTheApplicationText) {
  QString title, first, other;
  bool bold = false;
  gui_test::ModalDriver driver(gui_test::modalNamed("ShellAbout"), [&](QWidget* box) {
    title = box->windowTitle();
    auto* firstLabel = box->findChild<QLabel*>("firstLine");
    first = firstLabel->text();
    bold = firstLabel->font().bold();
    other = box->findChild<QLabel*>("otherText")->text();
    click(box, "IDOK");
  });
  ShellAbout(nullptr, "LinkDex v3.3 [a WWW collection]#LinkDex v3.3", "by the author, 1998",
             nullptr);
  EXPECT_FALSE(driver.timedOut());
  EXPECT_EQ(title, "LinkDex v3.3 [a WWW collection]");
  EXPECT_EQ(first, "LinkDex v3.3");
  EXPECT_TRUE(bold);
  EXPECT_EQ(other, "by the author, 1998");
  ASSERT_EQ(platform::traceEvents().size(), 2u);
  EXPECT_EQ(platform::traceEvents()[0].kind, "shown");
  EXPECT_EQ(platform::traceEvents()[0].fields,
            std::vector<std::string>({"about", "LinkDex v3.3 [a WWW collection]", "LinkDex v3.3",
                                      "by the author, 1998", "none"}));
  EXPECT_EQ(platform::traceEvents()[1].kind, "about");
  EXPECT_EQ(platform::traceEvents()[1].fields,
            std::vector<std::string>({"LinkDex v3.3 [a WWW collection]", "LinkDex v3.3",
                                      "by the author, 1998", "none"}));
}

class HelpTest : public BoxTest {
 protected:
  // Looks through the top-level widgets for a visible viewer. The visibility check matters because
  // a closed widget can still be in that list, and a closed viewer has to count as none.
  QWidget* viewer() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "helpViewer" && w->isVisible()) return w;
    }
    return nullptr;
  }
  QTemporaryDir folder;
};

TEST_F(HelpTest, ViewerShowsTheFileWithoutBlocking) {
  struct Case {
    const char* name;
    QByteArray content;
    QString shown;     // expected in the viewer's text
    QString notShown;  // never in it
  };
  // The binary row passes its length because the zero bytes would otherwise end the string: 3
  // bytes, 3 zeros and the 6 letters of "binary" make 12. The ANSI row has a lone byte E9, which
  // is not valid UTF-8 and must still show as an accented e. The last row is 5,242,880 bytes, and
  // must give a message instead of its content.
  const Case cases[] = {
      {"plain text", "Read: loads an index.\n<not a tag>\n", "<not a tag>", ""},
      {"HTML", "<html><body><h1>Contents</h1><p>Read &amp; Write</p></body></html>", "Read & Write",
       "<h1>"},
      {"ANSI bytes", "Caf\xe9 list\n", QString::fromUtf8("Caf\u00e9 list"), ""},
      {"binary", QByteArray("?_\x03\0\0\0binary", 12), "not a text or HTML file", "binary"},
      {"too large", QByteArray(5 * 1024 * 1024, 'x'), "larger than", "xxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row rewrites the same path, and the viewer of the row before is not closed here. The
    // window found below must therefore show the new content and not the old.
    const QString path = folder.filePath("LINKDEX.HLP");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content);
    file.close();
    EXPECT_TRUE(WinHelp(nullptr, path.toStdString(), HELP_INDEX, 0));
    // Checked right after the call returns: the viewer is up, but no modal window holds the rest
    // of the program.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QWidget* window = viewer();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "LinkDex Help - LINKDEX.HLP");
    const QString text = window->findChild<QTextBrowser*>("helpText")->toPlainText();
    // The failure message is cut to 200 characters, so a large text does not flood the output.
    EXPECT_TRUE(text.contains(c.shown)) << text.left(200).toStdString();
    // An empty string is contained in every text, so a row with nothing to exclude has to skip
    // this check.
    if (!c.notShown.isEmpty()) {
      EXPECT_FALSE(text.contains(c.notShown));
    }
  }
}

TEST_F(HelpTest, MissingFileAndHelpOnHelp) {
  // The folder is new for each test and nothing is written to it here, so the file cannot exist.
  // The viewer still opens and shows the reason in its text.
  const QString missing = folder.filePath("LINKDEX.HLP");
  WinHelp(nullptr, missing.toStdString(), HELP_INDEX, 0);
  ASSERT_NE(viewer(), nullptr);
  EXPECT_TRUE(
      viewer()->findChild<QTextBrowser*>("helpText")->toPlainText().contains("cannot be opened"));

  WinHelp(nullptr, "", HELP_HELPONHELP, 0);
  ASSERT_NE(viewer(), nullptr);
  EXPECT_TRUE(viewer()
                  ->findChild<QTextBrowser*>("helpText")
                  ->toPlainText()
                  .contains("Using the help viewer"));
  // Looks at the last event only, because the first WinHelp call has left events of its own before
  // it.
  EXPECT_EQ(platform::traceEvents().back().fields,
            std::vector<std::string>({"help", "", "HELP_HELPONHELP"}));
  QTest::mouseClick(viewer()->findChild<QPushButton*>("close"), Qt::LeftButton);
  EXPECT_EQ(viewer(), nullptr);
}

// With recordLaunches set, both calls report success and leave their trace line, but no viewer
// appears. The command is traced as given, with its trailing space. The next test's SetUp resets
// the seam.
TEST_F(HelpTest, RecordedLaunchesOpenNothing) {
  platform::seams().recordLaunches = true;
  EXPECT_TRUE(WinHelp(nullptr, "LINKDEX.HLP", HELP_INDEX, 0));
  EXPECT_EQ(WinExec("command.com ", SW_SHOWNORMAL), 33);
  EXPECT_EQ(viewer(), nullptr);
  ASSERT_EQ(platform::traceEvents().size(), 2u);
  EXPECT_EQ(platform::traceEvents()[0].fields,
            std::vector<std::string>({"help", "LINKDEX.HLP", "HELP_INDEX"}));
  EXPECT_EQ(platform::traceEvents()[1].fields,
            std::vector<std::string>({"terminal", "command.com "}));
}

// Runs the test's body with PATH and TERMINAL set, then puts them back.
class TerminalTest : public BoxTest {
 protected:
  // The old values are read before anything is changed. PATH is then cut down to the test's own
  // "bin" folder, so a terminal installed on the machine cannot be found and change the result.
  void SetUp() override {
    BoxTest::SetUp();
    oldPath = qgetenv("PATH");
    oldTerminal = qgetenv("TERMINAL");
    hadTerminal = qEnvironmentVariableIsSet("TERMINAL");
    QDir(folder.path()).mkdir("bin");
    qputenv("PATH", folder.filePath("bin").toUtf8());
    qunsetenv("TERMINAL");
    startDir = platform::currentDirectory();
  }
  void TearDown() override {
    qputenv("PATH", oldPath);
    if (hadTerminal) qputenv("TERMINAL", oldTerminal);
    // Goes back before the temporary folder is removed, which happens when the fixture is
    // destroyed, after TearDown.
    platform::setCurrentDirectory(startDir);
    BoxTest::TearDown();
  }
  // A stand-in terminal that notes the folder it was started in.
  void makeTerminal(const char* name) {
    const QString script = folder.filePath(QString("bin/") + name);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written under a ".tmp" name and then renamed, so the marker appears only once it is complete
    // and a polling test cannot read half of it. mv needs its full path because PATH holds nothing
    // but the test's "bin".
    file.write("#!/bin/sh\npwd > \"" + folder.filePath("started").toUtf8() + ".tmp\"\n/bin/mv \"" +
               folder.filePath("started").toUtf8() + ".tmp\" \"" +
               folder.filePath("started").toUtf8() + "\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QTemporaryDir folder;
  QByteArray oldPath, oldTerminal;
  // Kept apart from the value, since qgetenv gives an empty result both for an unset variable and
  // for an empty one.
  bool hadTerminal = false;
  std::string startDir;
};

TEST_F(TerminalTest, PromptStartsTheTerminalInTheCurrentFolder) {
  makeTerminal("xterm");
  QDir(folder.path()).mkdir("work");
  ASSERT_TRUE(platform::setCurrentDirectory(folder.filePath("work").toStdString()));
  EXPECT_EQ(WinExec("command.com ", SW_SHOWNORMAL), 33);
  const QString marker = folder.filePath("started");
  // WinExec returns without waiting for the terminal, so the marker is polled for, up to 10
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // canonicalPath() resolves symbolic links, for systems where the temporary folder is reached
  // through one. trimmed() drops the newline that pwd adds.
  EXPECT_EQ(file.readAll().trimmed(), QDir(folder.filePath("work")).canonicalPath().toUtf8());
}

TEST_F(TerminalTest, TheUsersTerminalComesFirstThenTheDesktopsThenTheCommonOnes) {
  struct Case {
    const char* name;
    std::vector<const char*> installed;
    const char* terminal;  // $TERMINAL; nullptr for unset
    const char* started;
  };
  // The order within "installed" carries no weight: konsole wins in the second row although xterm
  // is listed first. An entry in $TERMINAL that is not installed is passed over, and the search
  // goes on to the others.
  const Case cases[] = {
      {"desktop's choice first",
       {"xterm", "konsole", "x-terminal-emulator"},
       nullptr,
       "x-terminal-emulator"},
      {"common ones in order", {"xterm", "xfce4-terminal", "konsole"}, nullptr, "konsole"},
      {"$TERMINAL with its options",
       {"xterm", "x-terminal-emulator", "mine"},
       "mine --flag",
       "mine --flag"},
      {"$TERMINAL not installed", {"xterm"}, "absent", "xterm"},
  };
  const QString marker = folder.filePath("started");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir bin(folder.filePath("bin"));
    // Terminals and marker of the row before are removed, or an old terminal could be picked and
    // an old marker read as this row's result.
    for (const QString& old : bin.entryList(QDir::Files)) bin.remove(old);
    QFile::remove(marker);
    for (const char* name : c.installed) {
      QFile file(bin.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // The script notes its own file name and its arguments. Started with "--flag", bin/mine
      // writes "mine --flag"; started with none, xterm writes "xterm" and a space, which the
      // trimmed() below removes.
      file.write("#!/bin/sh\necho \"${0##*/} $*\" > \"" + marker.toUtf8() + ".tmp\"\n/bin/mv \"" +
                 marker.toUtf8() + ".tmp\" \"" + marker.toUtf8() + "\"\n");
      file.close();
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (c.terminal) {
      qputenv("TERMINAL", c.terminal);
    } else {
      qunsetenv("TERMINAL");
    }
    EXPECT_EQ(WinExec("command.com ", SW_SHOWNORMAL), 33);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().trimmed().toStdString(), c.started);
  }
}

TEST_F(TerminalTest, NoTerminalOrAnotherProgramStartsNothing) {
  EXPECT_EQ(WinExec("command.com ", SW_SHOWNORMAL), 2);
  // A terminal is installed before the second call, so that its result of 2 comes from the program
  // asked for and not from a lack of terminals.
  makeTerminal("xterm");
  EXPECT_EQ(WinExec("notepad.exe readme.txt", SW_SHOWNORMAL), 2);
  // Gives a terminal started by mistake time to write its marker before the check that there is
  // none.
  QTest::qWait(200);
  EXPECT_FALSE(QFile::exists(folder.filePath("started")));
}

}  // namespace
