// The file selector on Qt's real file dialog: what it hands back for a typed
// name or path, the kind of entry, folders, cancelling and its look.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "dlgpack/dlgpack.h"
#include "dlgpack_helpers.h"
#include "platform/names.h"

namespace {

using dlgpack_test::ModalScript;
using dlgpack_test::traced;

// Looks the field up by its object name and returns null if the widget has none.
QLineEdit* nameField(QWidget* dialog) {
  return dialog->findChild<QLineEdit*>(platform::names::FILESELECT_NAME_FIELD);
}

// Types into the name field and presses Return.
ModalScript::Step typeAndReturn(const std::string& text) {
  // The text is captured by value, because the step runs later, when the dialog is up and the
  // argument may be gone. It returns false without touching the widget if that is not the file
  // selector or has no name field.
  return [text](QWidget* w) {
    if (w->objectName() != platform::names::FILESELECT) return false;
    QLineEdit* field = nameField(w);
    if (!field) return false;
    field->setText(QString::fromStdString(text));
    QTest::keyClick(field, Qt::Key_Return);
    return true;
  };
}

struct Result {
  std::string folder, name;
  std::int32_t kind;
};

// Builds a fresh folder with one entry for each kind that the selector tells apart, apart from a
// disk. The permission bits make the read-only file, the leading dot the hidden one and the named
// pipe the system one.
class FileSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::clearTrace();
    // Ends in the separator, as the folders handed back by FILESELECT do, so the tests can compare
    // and append without adding one.
    root = folder.path() + "/";
    folder.write("plain.txt", "plain\n");
    folder.write(".hidden", "hidden\n");
    ::chmod(folder.write("readonly.txt", "read only\n").c_str(), 0444);
    folder.makeFolder("sub");
    folder.write("sub/inner.txt", "inner\n");
    ::mkfifo(folder.at("pipe").c_str(), 0644);
  }

  Result select(std::vector<ModalScript::Step> steps, std::int16_t mode = FILESELECT_OPEN,
                std::string start = "") {
    // An empty start stands for root here, so a test of an empty start folder has to call
    // FILESELECT itself.
    Result r{start.empty() ? root : start, "", -1};
    // Must exist before the next call, which returns once the dialog is closed; the steps run
    // while it is up.
    ModalScript script(std::move(steps));
    // Folder and name work both ways: the folder passed in is where the dialog opens, and both
    // hold the choice afterwards.
    r.kind = FILESELECT(r.folder, r.name, "Read [Web Sites]", "*", 1024, 60, mode);
    EXPECT_TRUE(script.done());
    // The message after << is evaluated on a failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(script.unexpected().empty()) << script.unexpected().front();
    EXPECT_FALSE(script.timedOut());
    return r;
  }

  dlgpack_test::Folder folder;
  std::string root;
};

TEST_F(FileSelectTest, HandsBackFolderWithSeparatorBareNameAndKind) {
  struct Case {
    std::string typed;
    std::string folder;  // relative to the start folder
    std::string name;
    std::int32_t kind;
  };
  // "sub" without a separator is a choice and comes back as a directory, while "sub/inner.txt"
  // moves its leading part into the folder. In "sub/../plain.txt" the detour is resolved, so the
  // folder stays the start folder.
  const Case cases[] = {
      {"plain.txt", "", "plain.txt", FILE_KIND_ORDINARY},
      {"new.idx", "", "new.idx", FILE_KIND_ORDINARY},  // not there yet
      {"readonly.txt", "", "readonly.txt", FILE_KIND_READ_ONLY},
      {".hidden", "", ".hidden", FILE_KIND_HIDDEN},
      {"pipe", "", "pipe", FILE_KIND_SYSTEM},
      {"sub", "", "sub", FILE_KIND_DIRECTORY},
      {"sub/inner.txt", "sub/", "inner.txt", FILE_KIND_ORDINARY},
      {"sub/../plain.txt", "", "plain.txt", FILE_KIND_ORDINARY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const Result r = select({typeAndReturn(c.typed)});
    EXPECT_EQ(r.folder, root + c.folder);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.kind, c.kind);
  }
}

TEST_F(FileSelectTest, AWholePathTypedGoesAnywhere) {
  dlgpack_test::Folder other;
  other.write("far.idx", "x");
  const Result r = select({typeAndReturn(other.at("far.idx"))});
  EXPECT_EQ(r.folder, other.path() + "/");
  EXPECT_EQ(r.name, "far.idx");
  // The parent of /tmp is the root, whose path is the separator itself; it must not come back
  // doubled.
  const Result top = select({typeAndReturn("/tmp")});
  EXPECT_EQ(top.folder, "/");
  EXPECT_EQ(top.name, "tmp");
}

TEST_F(FileSelectTest, ANameEndingInTheSeparatorOpensThatFolder) {
  std::string shownAfterOpening;
  const Result r =
      select({typeAndReturn("sub/"), [&](QWidget* w) {
                // Read at the start of the second step, before anything is typed, so it shows
                // where the first step led.
                shownAfterOpening =
                    static_cast<QFileDialog*>(w)->directory().absolutePath().toStdString();
                // typeAndReturn only builds a step; the second pair of brackets runs it on this
                // dialog at once.
                return typeAndReturn("inner.txt")(w);
              }});
  EXPECT_EQ(shownAfterOpening, folder.at("sub"));
  EXPECT_EQ(r.folder, root + "sub/");
  EXPECT_EQ(r.name, "inner.txt");

  // ".." is followed like a folder with a separator and not handed back as a name. The next name
  // typed then belongs to the parent folder.
  const Result up =
      select({typeAndReturn(".."), typeAndReturn("back.idx")}, FILESELECT_OPEN, folder.at("sub/"));
  EXPECT_EQ(up.folder, root);
  EXPECT_EQ(up.name, "back.idx");
}

TEST_F(FileSelectTest, AMountPointIsADiskName) {
  const std::string mountPoint = folder.makeFolder("volume");
  // Mounting needs rights that a test run may lack; the test is then skipped and not failed.
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  std::vector<std::string> places;
  // The list of places belongs to the dialog, so it is copied while the dialog is up and checked
  // afterwards.
  const Result r = select({[&](QWidget* w) {
    for (const QUrl& url : static_cast<QFileDialog*>(w)->sidebarUrls()) {
      places.push_back(url.toLocalFile().toStdString());
    }
    return typeAndReturn("volume")(w);
  }});
  ::umount(mountPoint.c_str());
  EXPECT_EQ(r.folder, root);
  EXPECT_EQ(r.name, "volume");
  // The same entry without a mount on it would be a plain folder, which the table above expects as
  // FILE_KIND_DIRECTORY.
  EXPECT_EQ(r.kind, FILE_KIND_DISK);
  // The volume is offered among the places to change to.
  EXPECT_NE(std::find(places.begin(), places.end(), mountPoint), places.end());
  EXPECT_NE(std::find(places.begin(), places.end(), "/"), places.end());
}

TEST_F(FileSelectTest, EscAndCloseBoxCancelWithAnEmptyName) {
  for (const bool byCloseBox : {false, true}) {
    SCOPED_TRACE(byCloseBox ? "close box" : "Esc");
    platform::clearTrace();
    // The old name is there to show that cancelling empties it, while the folder must come back
    // unchanged. Since select() starts with an empty name, FILESELECT is called directly.
    Result r{root, "left over", -1};
    ModalScript script({[byCloseBox](QWidget* w) {
      // A name is already typed when the dialog is cancelled; it must not be handed back.
      nameField(w)->setText("plain.txt");
      if (byCloseBox) {
        w->close();
      } else {
        // Sent to the widget that has the focus, where a real key press would arrive.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      }
      return true;
    }});
    r.kind = FILESELECT(r.folder, r.name, "Write [Web Sites]", "*", 1024, 60, FILESELECT_SAVE);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.folder, root);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(traced("fileselect"),
              (std::vector<std::string>{"fileselect\tshown\tWrite [Web Sites]\tsave\t*\t" + root,
                                        "fileselect\tcancelled"}));
  }
}

TEST_F(FileSelectTest, OpensTitledInTheFolderWithTheFocusInTheNameField) {
  bool focused = false, grey = false, glyphs = true;
  std::string title, shown;
  QRect placed;
  // The look can be read only while the dialog is open, so the step notes it and the checks follow
  // after the choice.
  const Result r = select({[&](QWidget* w) {
    title = w->windowTitle().toStdString();
    placed = w->geometry();
    shown = static_cast<QFileDialog*>(w)->directory().absolutePath().toStdString();
    focused = QApplication::focusWidget() == nameField(w);
    grey = w->palette().color(QPalette::Window) == QColor(192, 192, 192);
    for (const char* button : {platform::names::OK_BUTTON, platform::names::CANCEL_BUTTON}) {
      auto* b = w->findChild<QAbstractButton*>(button);
      // Stays true only if both buttons were found and both carry an icon.
      glyphs = glyphs && b && !b->icon().isNull();
    }
    return typeAndReturn("plain.txt")(w);
  }});
  EXPECT_EQ(title, "Read [Web Sites]");
  EXPECT_EQ(shown, folder.path());
  EXPECT_TRUE(focused);
  EXPECT_TRUE(grey);
  EXPECT_TRUE(glyphs);
  // At least the old size, centred on the 1024-pixel window, 20 below its client top (60).
  EXPECT_GE(placed.width(), 620);
  EXPECT_GE(placed.height(), 420);
  // At the least width of 620 this puts the left side at 202.
  EXPECT_EQ(placed.left(), (1024 - placed.width()) / 2);
  EXPECT_EQ(placed.top(), 80);
  EXPECT_EQ(traced("fileselect"),
            (std::vector<std::string>{"fileselect\tshown\tRead [Web Sites]\topen\t*\t" + root,
                                      "fileselect\tchosen\t" + root + "\tplain.txt\t0"}));
}

TEST_F(FileSelectTest, NoStartFolderOpensTheCurrentOne) {
  const QString before = QDir::currentPath();
  // Changes the working directory of the whole test process, so it has to be put back before other
  // tests run.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.at("sub"))));
  std::string shown;
  Result r{"", "", -1};
  {
    ModalScript script({[&](QWidget* w) {
      shown = static_cast<QFileDialog*>(w)->directory().absolutePath().toStdString();
      return typeAndReturn("inner.txt")(w);
    }});
    r.kind = FILESELECT(r.folder, r.name, "Load ASCII", "*", 1024, 60, FILESELECT_OPEN);
  }
  // Restored before the checks, whatever their outcome.
  QDir::setCurrent(before);
  EXPECT_EQ(shown, folder.at("sub"));
  EXPECT_EQ(r.folder, root + "sub/");
  EXPECT_EQ(r.name, "inner.txt");
}

// The program asks its own question about an existing file; the dialog must
// not ask one first.
TEST_F(FileSelectTest, SaveModeAsksNoOverwriteQuestion) {
  // The file exists already. A question about it would be a second modal box, which the checks in
  // select() are there to report.
  const Result r = select({typeAndReturn("plain.txt")}, FILESELECT_SAVE);
  EXPECT_EQ(r.name, "plain.txt");
  EXPECT_EQ(r.kind, FILE_KIND_ORDINARY);
}

}  // namespace

namespace {

// Names of the files (not folders) opened in folder since the watch began.
std::vector<std::string> filesOpened(int watch) {
  std::vector<std::string> names;
  // The events are read in place through a cast pointer, so the buffer needs the alignment of the
  // event type.
  alignas(inotify_event) char buffer[8192];
  // Reads until nothing is left. The watch must be non-blocking: read then fails on an empty queue
  // and ends the loop instead of waiting.
  for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      // An event about the watched folder itself carries no name and has len 0; it is left out, as
      // are events for subfolders.
      if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0) {
        names.emplace_back(event->name);
      }
      // Records differ in length: the name follows the fixed part and len counts it with its
      // padding.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return names;
}

}  // namespace

// Waits until the dialog's own model has listed folder, at least n entries,
// and the dialog was drawn with them; false past a generous bound.
bool listedAndDrawn(QWidget* dialog, const std::string& folder, int n) {
  auto* model = dialog->findChild<QFileSystemModel*>();
  if (model == nullptr) return false;
  // The model fills in its rows while events are being processed, so the wait has to keep the
  // event loop running. The index is looked up anew on each try.
  const bool listed = QTest::qWaitFor(
      [&] {
        const QModelIndex at = model->index(QString::fromStdString(folder));
        return at.isValid() && model->rowCount(at) >= n;
      },
      20000);
  dialog->grab();  // asks for every icon and type on show
  return listed;
}

// Icons and types come from the listing alone: no file of the folder shown
// is opened, not even one whose name tells nothing of its type.
TEST_F(FileSelectTest, ListingAFolderOpensNoFileInIt) {
  folder.write("notes", "no name extension\n");
  folder.write("data.idx", std::string(240, 'x') + "\r\n");
  folder.write("page.html", "<html><body></body></html>\n");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Added after the files were written, so the opens made by the test itself are not in the queue.
  ASSERT_GE(::inotify_add_watch(watch, folder.path().c_str(), IN_OPEN), 0);
  const std::string shown = folder.path();
  select({[&shown](QWidget* w) {
    if (w->objectName() != platform::names::FILESELECT) return false;
    EXPECT_TRUE(listedAndDrawn(w, shown, 3));
    // Leaves by Esc, so no file is chosen and the listing alone is tested.
    QTest::keyClick(w, Qt::Key_Escape);
    return true;
  }});
  // Read after the dialog has closed. The kernel keeps the events queued until then, so what was
  // opened while it was up is included.
  const std::vector<std::string> opened = filesOpened(watch);
  ::close(watch);
  EXPECT_TRUE(opened.empty()) << opened.front();
}

// The kernel's folders, typed one after another, are listed and left
// without the dialog ever waiting on one of their files.
TEST_F(FileSelectTest, KernelFoldersTypedInCannotBlockIt) {
  std::vector<std::string> shown;
  select({[&](QWidget* w) {
    if (w->objectName() != platform::names::FILESELECT) return false;
    auto* dialog = static_cast<QFileDialog*>(w);
    // The separator at the end makes each entry a folder to open, so one dialog visits all five in
    // turn.
    for (const char* typed : {"/proc/", "/proc/self/", "/sys/", "/sys/kernel/", "/dev/"}) {
      nameField(w)->setText(QString::fromLatin1(typed));
      QTest::keyClick(nameField(w), Qt::Key_Return);
      const std::string folder = dialog->directory().absolutePath().toStdString();
      EXPECT_TRUE(listedAndDrawn(w, folder, 1)) << folder;
      shown.push_back(folder);
    }
    QTest::keyClick(w, Qt::Key_Escape);
    return true;
  }});
  // /proc/self is a link to the folder of the process, but absolutePath() does not resolve links,
  // so the path is expected as it was typed.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"/proc", "/proc/self", "/sys", "/sys/kernel", "/dev"}));
}

// Whether this process holds a descriptor open on path.
bool holdsOpen(const std::string& path) {
  // Each entry of /proc/self/fd is a link to what the descriptor has open. Errors go into error
  // codes because descriptors can close during the walk; a link that is gone reads as an empty
  // path and matches nothing.
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), last; !ec && it != last;
       it.increment(ec)) {
    std::error_code gone;
    if (std::filesystem::read_symlink(it->path(), gone) == path) return true;
  }
  return false;
}

// A kernel file whose read waits for data that may never come, beside the
// kernel's other files: the dialog lists the folder and never opens it.
TEST_F(FileSelectTest, AKernelFileWhoseReadNeverEndsIsNeverOpened) {
  const std::string tracing = folder.makeFolder("tracing");
  // Needs the right to mount and a kernel with tracefs, so the test is skipped where either is
  // lacking.
  if (::mount("nodev", tracing.c_str(), "tracefs", 0, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount the trace file system here";
  }
  const std::string pipe = tracing + "/trace_pipe";
  // Shared between the watching thread and the test, hence atomic.
  std::atomic<bool> opened = false, closed = false;
  // A reader stuck on the file would hold the dialog for good: lines written
  // into the trace let it go, so that a failure ends.
  std::thread watch([&] {
    while (!closed) {
      if (holdsOpen(pipe)) {
        opened = true;
        std::ofstream(tracing + "/trace_marker") << std::string(1000, 'x') << '\n';
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  bool listed = false;
  select({[&](QWidget* w) {
    if (w->objectName() != platform::names::FILESELECT) return false;
    nameField(w)->setText(QString::fromStdString(tracing + "/"));
    QTest::keyClick(nameField(w), Qt::Key_Return);
    // The folder is compared first; if the dialog did not get there, the long wait for the listing
    // is left out.
    listed = static_cast<QFileDialog*>(w)->directory().absolutePath().toStdString() == tracing &&
             listedAndDrawn(w, tracing, 1);
    QTest::keyClick(w, Qt::Key_Escape);
    return true;
  }});
  // Must be set before join(), as the thread loops until it sees it. The unmount comes after the
  // thread has ended and no longer touches the mounted folder.
  closed = true;
  watch.join();
  ::umount2(tracing.c_str(), MNT_DETACH);
  EXPECT_TRUE(listed);
  EXPECT_FALSE(opened) << "the dialog opened " << pipe;
}

// A folder named in another code page's bytes: shown through an alias with
// a line that says so, listed, and handed back under its own bytes.
TEST_F(FileSelectTest, AFolderNamedInOtherBytesIsShownAndHandedBackAsItsBytes) {
  // These bytes are not valid UTF-8, so a name that passed through a QString and back would not
  // come out the same.
  const std::string odd = root + "caf\xe9 \x80\x9f";
  ASSERT_EQ(::mkdir(odd.c_str(), 0755), 0);
  { std::ofstream(odd + "/inside.txt") << "inside\n"; }
  std::string shown, note, above;
  bool listed = false;
  const Result r =
      select({[&](QWidget* w) {
               if (w->objectName() != platform::names::FILESELECT) return false;
               auto* dialog = static_cast<QFileDialog*>(w);
               shown = dialog->directory().absolutePath().toStdString();
               // A label that is missing or hidden leaves the note empty, which fails the check on
               // its text below.
               if (auto* label = w->findChild<QLabel*>(QStringLiteral("fileselectNote"))) {
                 note = label->isVisible() ? label->text().toStdString() : "";
               }
               // Looks for the file through the folder shown, to prove that the alias really leads
               // to the odd folder.
               listed = QDir(dialog->directory()).exists(QStringLiteral("inside.txt"));
               // Going up has to lead to the real parent folder and not to /proc/self/fd, the
               // parent of the alias.
               nameField(w)->setText(QStringLiteral(".."));
               QTest::keyClick(nameField(w), Qt::Key_Return);
               above = dialog->directory().absolutePath().toStdString();
               QTest::keyClick(nameField(w), Qt::Key_Escape);
               return true;
             }},
             FILESELECT_SAVE, odd + "/");
  // rfind with position 0 matches only at the start, so this tests for the prefix.
  EXPECT_EQ(shown.rfind("/proc/self/fd/", 0), 0u) << shown;
  // The note shows the name turned into UTF-8: byte e9 becomes c3 a9, 80 becomes e2 82 ac and 9f
  // becomes c5 b8.
  EXPECT_NE(note.find("caf\xc3\xa9 \xe2\x82\xac\xc5\xb8"), std::string::npos) << note;
  EXPECT_TRUE(listed);
  EXPECT_EQ(above, folder.path());

  // Tries a new name for saving and, below, an existing one for opening. Both must come back with
  // the folder's original bytes and not with the alias.
  const Result chosen = select({typeAndReturn("web.idx")}, FILESELECT_SAVE, odd + "/");
  EXPECT_EQ(chosen.folder, odd + "/");
  EXPECT_EQ(chosen.name, "web.idx");
  const Result inside = select({typeAndReturn("inside.txt")}, FILESELECT_OPEN, odd + "/");
  EXPECT_EQ(inside.folder, odd + "/");
  EXPECT_EQ(inside.name, "inside.txt");
}
