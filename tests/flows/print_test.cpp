// Printing to a PDF file that stands for the printer, read back as text with
// pdftotext -layout: the index pages with their headers and cut fields, the
// item page with its blocks, and the printer problems the user is told of.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "harness.h"
#include "platform/messages.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "print/print_items.h"
#include "state/app_state.h"

using namespace flow;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// The menu commands that start the two kinds of printing; the p key and the toolbar button reach
// the same commands through a choice.
constexpr unsigned PRINT_INDEX = 230, PRINT_ITEM = 231;
constexpr WPARAM PRINT_BUTTON = 904;  // the toolbar's Print button

// The printer is a PDF file in the story's folder; the user's own settings
// file is kept out of the way.
class PdfPrinter {
 public:
  // Declare it after the Story: it takes its path from the story, and clearing the overrides below
  // must come after the harness has set things up. With viaVariable false the environment is left
  // alone, so that the settings file can name the printer.
  explicit PdfPrinter(Story& story, bool viaVariable = true) : path_(story.path("printed.pdf")) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
    if (viaVariable) ::setenv(platform::PRINTER_PDF_VARIABLE, path_.c_str(), 1);
    // With both overrides empty, the device is worked out from the variable or the settings file,
    // as "PDF,PDF,FILE:", instead of being given by the test.
    platform::seams().printerPorts.reset();
    platform::seams().profileDevice.reset();
  }
  ~PdfPrinter() { ::unsetenv(platform::PRINTER_PDF_VARIABLE); }
  // A copy would unset the variable in its destructor while the original was still in use.
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  const std::string& path() const { return path_; }
  std::string settingsFolder() const { return settings_.path().toStdString(); }

  // The pages as pdftotext -layout gives them, each split into its lines,
  // read at the pitch of the printed grid so that every column is kept.
  std::vector<std::vector<std::string>> pages() const {
    const std::string pitch = columnPitch();
    // The failure has already been recorded by then, and the empty result makes the callers'
    // checks on the page count fail as well.
    if (pitch.empty()) return {};
    const std::string text = run({"-layout", "-fixed", pitch, path_, "-"});
    // Starts with one open page. A form feed closes it and opens the next, and since pdftotext
    // ends each page with one, an empty page is left over at the end: "a", a newline and a form
    // feed give one page with "a" and one empty one, which is dropped below.
    std::vector<std::vector<std::string>> pages{{}};
    std::string line;
    for (const char c : text) {
      if (c == '\f') {
        // Text that reaches the form feed without a newline still belongs to the page being
        // closed.
        if (!line.empty()) pages.back().push_back(line);
        line.clear();
        pages.emplace_back();
      } else if (c == '\n') {
        pages.back().push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) pages.back().push_back(line);
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
  }

 private:
  std::string run(const std::vector<std::string>& arguments) const {
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), list);
    // A tool that cannot be started, runs for more than 20 seconds or returns an error all end
    // here. The failure is recorded without stopping the test, and the caller gets an empty text.
    if (!tool.waitForFinished(20000) || tool.exitCode() != 0) {
      ADD_FAILURE() << "pdftotext could not read " << path_ << ": "
                    << tool.readAllStandardError().toStdString();
      return {};
    }
    return tool.readAllStandardOutput().toStdString();
  }

  // The width of a column in points, from the first header: its first word
  // stands in column 1 and the time in column 60.
  std::string columnPitch() const {
    const std::string boxes = run({"-bbox", "-f", "1", "-l", "1", path_, "-"});
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    double first = -1, time = -1;
    for (auto match = word.globalMatch(QString::fromStdString(boxes)); match.hasNext();) {
      const auto m = match.next();
      // Takes the first word pdftotext lists, which is the start of the header, so its left edge
      // is that of column 1.
      if (first < 0) first = m.captured(1).toDouble();
      // The time is recognised by its shape alone, two digits three times with colons between, so
      // the clock value the harness sets does not matter here.
      if (time < 0 && QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                          .match(m.captured(2))
                          .hasMatch()) {
        time = m.captured(1).toDouble();
      }
    }
    // Without a time the value is still -1 and falls under this check too; going on would give a
    // zero or negative pitch.
    if (first < 0 || time <= first) {
      ADD_FAILURE() << "no header found in " << path_;
      return {};
    }
    // Columns 1 and 60 are 59 steps apart: edges at 50 and 345 points give 295 / 59 = 5.0000. The
    // decimals matter because an error in the pitch adds up across the line.
    return QString::number((time - first) / 59, 'f', 4).toStdString();
  }

  QTemporaryDir settings_;
  std::string path_;
};

// The lines of a page that hold text, without the left margin.
std::vector<std::string> textLines(const std::vector<std::string>& page) {
  // The margin is the smallest indent on the page, which is the header's, as it starts in column
  // 1. With a header indented by 5 and an entry by 8, the entry keeps 3 leading spaces, so the
  // right-aligned numbers stay comparable.
  std::size_t margin = std::string::npos;
  for (const std::string& line : page) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos) margin = std::min(margin, at);
  }
  std::vector<std::string> lines;
  for (const std::string& line : page) {
    // Blank lines are skipped before the margin is used; on a page without text it is still npos,
    // and substr would throw.
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    std::string text = line.substr(margin);
    text.erase(text.find_last_not_of(' ') + 1);
    lines.push_back(text);
  }
  return lines;
}

// The grid line (counted from 0) each text line of the page stands on,
// from the blank lines pdftotext keeps between them.
int gridLineOf(const std::vector<std::string>& page, const std::string& text) {
  int first = -1;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const bool blank = page[i].find_first_not_of(' ') == std::string::npos;
    if (!blank && first < 0) first = static_cast<int>(i);
    if (page[i].find(text) != std::string::npos) {
      return static_cast<int>(i) - first + 1;  // the header stands on line 1
    }
  }
  return -1;
}

std::string entries(int n) { return records(n); }

}  // namespace

TEST(PrintIndex, SixtyEightEntriesFillOnePageAndTheSixtyNinthStartsThePageTwo) {
  for (const int count : {68, 69}) {
    SCOPED_TRACE(count);
    Story story;
    PdfPrinter printer(story);
    story.file("web.idx", entries(count));
    story.closeAbout().menu(PRINT_INDEX);
    story.run();
    const auto pages = printer.pages();
    ASSERT_EQ(pages.size(), count == 68 ? 1u : 2u);
    const auto first = textLines(pages[0]);
    // One header line and 68 entries, for both counts, since the 69th entry must not squeeze onto
    // the first page.
    ASSERT_EQ(first.size(), 69u);
    EXPECT_THAT(first[0], ::testing::StartsWith("WEB.IDX (" + std::to_string(count) + " files)"));
    // The page number starts at offset 41 and the time at offset 59, which is column 60, the place
    // columnPitch() measures from.
    EXPECT_EQ(first[0].substr(41, 3), "-1-");
    EXPECT_EQ(first[0].substr(59), "13:05:09    " + app.dateText);
    // An entry line is the number right-aligned in 4 places, a space, the Name in 30 places,
    // another space and the Address.
    EXPECT_EQ(first[1], "   1 Site 1                         http://www.example.org/1");
    EXPECT_EQ(first[68], "  68 Site 68                        http://www.example.org/68");
    EXPECT_EQ(gridLineOf(pages[0], "   1 Site 1 "), 3);
    EXPECT_EQ(gridLineOf(pages[0], "  68 Site 68 "), 70);
    if (count == 69) {
      const auto second = textLines(pages[1]);
      ASSERT_EQ(second.size(), 2u);
      EXPECT_EQ(second[0].substr(41, 3), "-2-");
      EXPECT_EQ(second[1], "  69 Site 69                        http://www.example.org/69");
      EXPECT_EQ(gridLineOf(pages[1], "  69 Site 69"), 3);
    }
    EXPECT_THAT(story.messages(), Contains("Printing ... WEB.IDX (blue)"));
    // The reader's pair at start-up, then the job's.
    EXPECT_THAT(story.events("cursor"), ElementsAre("cursor\thourglass", "cursor\tarrow",
                                                    "cursor\thourglass", "cursor\tarrow"));
    // The entries must still be in the store with their count after the job, so printing cannot be
    // allowed to use them up.
    EXPECT_EQ(store.webCount, count);
    EXPECT_EQ(store.webEntries[0].substr(0, 6), "Site 1");
  }
}

TEST(PrintIndex, LongFieldsAreCutAndALongNameIsOverwrittenByThePageNumber) {
  Story story;
  PdfPrinter printer(story);
  // Both fields are 60 characters long, the address being 7 + 53, so each is longer than its
  // printed column.
  const std::string longName(60, 'N'), longAddress = "http://" + std::string(53, 'a');
  std::string deleted = record("Gone", "http://gone.example", "");
  // The mark is the single byte 0xFB. Since pdftotext writes UTF-8, it comes back in the expected
  // line as the two bytes C3 BB.
  deleted[0] = static_cast<char>(DELETED_MARK);
  story.file("a-rather-long-index-file-name.idx",
             record(longName, longAddress, "") + "\r\n" + deleted + "\r\n");
  // The index is put into the store by hand because this file does not have the name read at
  // start-up. File name, entries and count have to be set together, as the header and the entry
  // lines are made from all three.
  story.closeAbout().check([&] {
    // As Read leaves it: the index and its file name.
    fileNameOf(IndexKind::Web) = story.path("a-rather-long-index-file-name.idx");
    auto& web = entriesOf(IndexKind::Web);
    web[0] = record(longName, longAddress, "");
    web[1] = deleted;
    countOf(IndexKind::Web) = 2;
  });
  story.menu(PRINT_INDEX);
  story.run();
  const auto pages = printer.pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto lines = textLines(pages[0]);
  // The full heading has 33 + 10 = 43 characters. The page number is written over it from offset
  // 41, so "s)" is lost and "-1-" follows directly on "file".
  ASSERT_EQ(lines.size(), 3u);
  // "A-RATHER-LONG-INDEX-FILE-NAME.IDX (2 files)" runs past column 41.
  EXPECT_EQ(lines[0].substr(0, 44), "A-RATHER-LONG-INDEX-FILE-NAME.IDX (2 file-1-");
  EXPECT_EQ(lines[1], "   1 " + std::string(30, 'N') + " http://" + std::string(43, 'a'));
  // The deleted mark prints as the character it is.
  EXPECT_EQ(lines[2], "   2 \xC3\xBBone                           http://gone.example");
}

namespace {

// The left edge of the first word, the left edge of the first time of day
// (column 60 of the header) and the page's width on the first page, in
// points, as pdftotext -bbox measures them.
struct HeaderPlace {
  // A value of -1 means not found, and the test asserts on all three before it calculates with
  // them.
  double pageWidth = -1, firstWord = -1, time = -1;
};

// Records no failure of its own: if the tool fails, the place comes back with its -1 values and
// the caller's assertion on the page width stops the test.
HeaderPlace headerPlace(const std::string& pdf) {
  QProcess tool;
  tool.start(
      QStringLiteral("pdftotext"),
      {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
       QStringLiteral("1"), QString::fromStdString(pdf), QStringLiteral("-")});
  HeaderPlace place;
  if (!tool.waitForFinished(20000) || tool.exitCode() != 0) return place;
  const QString boxes = QString::fromUtf8(tool.readAllStandardOutput());
  const auto page = QRegularExpression(QStringLiteral("<page width=\"([0-9.]+)\"")).match(boxes);
  if (page.hasMatch()) place.pageWidth = page.captured(1).toDouble();
  const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  for (auto match = word.globalMatch(boxes); match.hasNext();) {
    const auto m = match.next();
    if (place.firstWord < 0) place.firstWord = m.captured(1).toDouble();
    if (place.time < 0 && QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                              .match(m.captured(2))
                              .hasMatch()) {
      place.time = m.captured(1).toDouble();
    }
  }
  return place;
}

}  // namespace

// The page's text helpers above measure lines from their own left edge; this
// one measures where the columns stand on the paper.
TEST(PrintIndex, TheEightyPrintedColumnsAreCentredOnThePage) {
  Story story;
  PdfPrinter printer(story);
  story.file("web.idx", entries(3));
  story.closeAbout().menu(PRINT_INDEX);
  story.run();
  const HeaderPlace place = headerPlace(printer.path());
  ASSERT_GT(place.pageWidth, 0);
  ASSERT_GE(place.firstWord, 0);
  ASSERT_GT(place.time, place.firstWord);
  // With about 96 columns to the page, 80 printed ones leave 16, so the text should start some 8
  // columns from the left edge.
  const double column = (place.time - place.firstWord) / 59;
  // Some 96 columns to the page, give or take the rounding to device pixels.
  EXPECT_NEAR(column, place.pageWidth / 96, 0.05);
  // Column 1 starts half of what 80 columns leave of the width from the edge.
  EXPECT_NEAR(place.firstWord, (place.pageWidth - 80 * column) / 2, column / 4);
}

TEST(PrintIndex, TheSettingsFileNamesThePdfPrinterAsTheVariableDoes) {
  Story story;
  // With the variable left unset, only the settings file written below can lead to the PDF
  // printer.
  PdfPrinter printer(story, false);
  {
    // The block matters: QSettings writes its values out when it is destroyed, so the file is
    // complete before the program looks for it.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("linkdex"),
                       QStringLiteral("linkdex"));
    settings.setValue(QString::fromLatin1(platform::PRINTER_PDF_SETTING),
                      QString::fromStdString(printer.path()));
  }
  EXPECT_EQ(platform::settingsFilePath(), printer.settingsFolder() + "/linkdex/linkdex.ini");
  EXPECT_EQ(platform::printerPdfPath(), printer.path());
  // The profile names the PDF device only because PdfPrinter has cleared the override; the default
  // ",,," would mean no device at all.
  EXPECT_EQ(GetProfileString("windows", "device", ",,,", 80), "PDF,PDF,FILE:");
  story.file("web.idx", entries(2));
  story.closeAbout().menu(PRINT_INDEX);
  story.run();
  ASSERT_EQ(printer.pages().size(), 1u);
}

TEST(PrintIndex, NoPrinterOrAJobThatFailsIsReportedAndNothingIsPrinted) {
  // In the first four cases the device is refused before a job begins, so only the problem is
  // shown. In the last the device is accepted and "Printing ..." appears before the file fails to
  // open.
  struct Case {
    const char* name;
    std::optional<std::string> device;  // the profile value; none: the PDF printer
    bool unwritable;                    // the PDF file's folder does not exist
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"no comma", "PDF", false, {"Printer Probs!!! (red, 35)"}},
      {"one comma", "PDF,PDF", false, {"Printer Probs!!! (red, 35)"}},
      {"an unknown driver", "PDF,WINSPOOL,LPT1:", false, {"Printer Probs!!! (red, 35)"}},
      {"a queue there is not", "nowhere,CUPS,CUPS:", false, {"Printer Probs!!! (red, 35)"}},
      {"a file that cannot be written",
       std::nullopt,
       true,
       {"Printing ... WEB.IDX (blue)", "Printer Probs!!! (red, 35)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Story story;
    PdfPrinter printer(story);
    // Has to follow the PdfPrinter, whose constructor sets the variable to its own path. The
    // destructor unsets it in either case.
    if (c.unwritable) ::setenv(platform::PRINTER_PDF_VARIABLE, "/nonexistent/out.pdf", 1);
    story.file("web.idx", entries(3));
    // The device is swapped once the program is up, and the trace is cleared with it, so the cues
    // of start-up and of reading the index do not count below.
    story.closeAbout().check([&] {
      platform::seams().profileDevice = c.device;
      platform::clearTrace();
    });
    story.menu(PRINT_INDEX);
    story.run();
    std::vector<std::string> shown;
    for (const std::string& m : story.messages()) {
      // Keeps the job's own message and the problem report, so their order is compared without the
      // other messages.
      if (m.find("Printer") != std::string::npos || m.find("Printing") != std::string::npos) {
        shown.push_back(m);
      }
    }
    EXPECT_EQ(shown, c.messages);
    // The one cue after the trace was cleared is that of the failure.
    EXPECT_EQ(story.cues(), "2");
    EXPECT_FALSE(std::ifstream(printer.path()).good());
    // Whichever way the command ends, the user must not be left with the hourglass.
    EXPECT_EQ(story.events("cursor").back(), "cursor\tarrow");
    EXPECT_EQ(store.webCount, 3);
  }
}

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a comparison with "%PDF-" fails instead
// of throwing.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Follows links, since stat looks at the file they lead to. The mask drops the file type and keeps
// the permission bits; a missing file gives 0.
unsigned modeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Prints the index of the story's web.idx to the PDF file at path; the
// printer messages the user saw.
std::vector<std::string> printTo(const std::string& path, int entriesCount = 3) {
  Story story;
  // The PdfPrinter comes first for its settings and cleanup, and then the variable is pointed at
  // the path under test. The other order would print into the story's folder.
  PdfPrinter printer(story);
  ::setenv(platform::PRINTER_PDF_VARIABLE, path.c_str(), 1);
  story.file("web.idx", entries(entriesCount));
  story.closeAbout().menu(PRINT_INDEX);
  story.run();
  std::vector<std::string> shown;
  for (const std::string& m : story.messages()) {
    // "Printing ..." does not contain "Printer", so a job that succeeds returns an empty list and
    // only problems are passed on.
    if (m.find("Printer") != std::string::npos) shown.push_back(m);
  }
  return shown;
}

// The umask for one block of a test.
class Umask {
 public:
  // umask() sets the new mask and returns the one before, which the destructor puts back even if
  // an assertion leaves the block early.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

const std::vector<std::string> PROBS = {"Printer Probs!!! (red, 35)"};

}  // namespace

TEST(PrintToFile, ALinkKeepsLeadingToTheFileItNamesAndADanglingLinkIsRefused) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string base = folder.path().toStdString() + "/inner";
  fs::create_directories(base + "/real");
  const std::string target = base + "/real/print.pdf", link = base + "/print.pdf";
  { std::ofstream(target) << "the older print"; }
  // The bits 0640 differ from the 0600 a new print gets, so finding them afterwards shows that
  // they were carried over from the older file.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink(target, link);
  EXPECT_THAT(printTo(link), IsEmpty());
  // Writing to a new file and renaming it over the link's own path would replace the link, so the
  // link, its target and the target's contents are each checked.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), target);
  EXPECT_EQ(bytesOf(target).substr(0, 5), "%PDF-");
  EXPECT_EQ(modeOf(target), 0640u);
  // The folder must hold the print alone, with no working file left beside it.
  EXPECT_EQ(std::vector<std::string>({"print.pdf"}), [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(base + "/real")) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }());

  // The link leads into a folder that does not exist. The print has to be refused without making
  // that folder and without putting a file in the link's place.
  const std::string dangling = base + "/dangling.pdf", nowhere = base + "/gone/print.pdf";
  fs::create_symlink(nowhere, dangling);
  EXPECT_EQ(printTo(dangling), PROBS);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(fs::read_symlink(dangling), nowhere);
  EXPECT_FALSE(fs::exists(base + "/gone"));
}

TEST(PrintToFile, AnOlderPrintKeepsItsBitsAndANewOneIsTheUsersAlone) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string base = folder.path().toStdString() + "/inner";
  fs::create_directories(base);
  // The masks are picked so that a wrong source of the bits shows: an older 0644 under 077 would
  // come out as 0600 if the mask were applied again. For new prints 0600 is reduced by the mask,
  // and 0600 without the bits of 0277 leaves 0400.
  const struct {
    const char* name;
    std::optional<unsigned> older;  // the older print's bits; none: no older print
    mode_t umask;
    unsigned expected;
  } cases[] = {
      {"an older print of 0600", 0600u, 022, 0600},
      {"an older print of 0644", 0644u, 077, 0644},
      {"a new print", std::nullopt, 022, 0600},
      {"a new print under a stricter umask", std::nullopt, 0277, 0400},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = base + "/print" + std::to_string(++n) + ".pdf";
    if (c.older) {
      { std::ofstream(path) << "the older print"; }
      // The bits are set explicitly because those of a newly created file depend on the umask the
      // tests were started with.
      ASSERT_EQ(::chmod(path.c_str(), *c.older), 0);
    }
    {
      // The mask holds for the print alone; the block ends before the file is read back.
      const Umask mask(c.umask);
      EXPECT_THAT(printTo(path), IsEmpty());
    }
    EXPECT_EQ(bytesOf(path).substr(0, 5), "%PDF-");
    EXPECT_EQ(modeOf(path), c.expected);
  }
}

TEST(PrintToFile, AFullVolumeLeavesTheOlderPrintWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string volume = folder.path().toStdString() + "/volume";
  fs::create_directories(volume);
  // A small volume of its own makes it possible to run out of space for real. Mounting takes
  // privileges, and where they are missing the test is skipped, not failed.
  if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=256k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  // Declared after the temporary folder and so destroyed before it: the volume is unmounted before
  // the folder is removed, also when an assertion ends the test early.
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount(path.c_str()); }
  } unmount{volume};
  const std::string path = volume + "/print.pdf";
  ASSERT_THAT(printTo(path, 2), IsEmpty());
  const std::string older = bytesOf(path);
  ASSERT_EQ(older.substr(0, 5), "%PDF-");
  // The rest of the volume filled but for a few blocks: the next print
  // cannot fit beside the older one.
  {
    std::ofstream filler(volume + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    // The volume has room for 256k / 4096 = 64 blocks, so the loop ends on a failed write long
    // before 1000. Flushing after each block brings the error out at once instead of leaving it in
    // the stream's buffer.
    for (int i = 0; i < 1000 && filler.write(block.data(), block.size()); ++i) filler.flush();
  }
  // Gives back two blocks, 8192 bytes, so that a new file can be started but not finished.
  fs::resize_file(volume + "/filler", fs::file_size(volume + "/filler") - 2 * 4096);
  // At 68 entries to a page, 300 entries make five pages, far more than the two entries of the
  // print that did fit.
  EXPECT_EQ(printTo(path, 300), PROBS);
  // Compared byte for byte: the older print may only be replaced once the new one is complete.
  EXPECT_EQ(bytesOf(path), older);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(volume))
    names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so the names are sorted first. A half-written
  // working file left behind would appear as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<std::string>({"filler", "print.pdf"}));
}

TEST(PrintItems, AcceptedItemsPrintInBlocksOnOnePage) {
  Story story;
  PdfPrinter printer(story);
  // The first part is exactly 60 characters long, the most one printed line of the comment takes,
  // so the remainder has to go on a second line.
  const std::string what = "First half of a long comment, exactly sixty characters long!" +
                           std::string("  and its second half.");
  // The spaces round "alpha site" are trimmed in both places, but the question shows the Name in
  // capitals while the page keeps it as stored.
  story.file("web.idx", record("  alpha site  ", "http://alpha.example", "Short") + "\r\n" +
                            record("beta", "http://beta.example", what) + "\r\n" +
                            record("gamma", "http://gamma.example", "skipped") + "\r\n");
  story.closeAbout().menu(PRINT_ITEM).enterText("1");
  story.answer(IDYES, "File #1 is ALPHA SITE! Print this one?");
  story.answer(IDYES, "File #2 is BETA! Print this one?");
  story.answer(IDNO, "File #3 is GAMMA! Print this one?");
  story.run();
  const auto pages = printer.pages();
  ASSERT_EQ(pages.size(), 1u);
  const auto lines = textLines(pages[0]);
  // The header and the rule are 2 lines, the first block has 4 and a rule, and the second has 5
  // and a rule because its comment wraps: 2 + 5 + 6 = 13.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0].substr(0, 15), "WEB.IDX (3 file");
  // Unlike the index, the item page has no page number, as there is only ever the one page.
  EXPECT_EQ(lines[0].find("-1-"), std::string::npos);
  EXPECT_EQ(lines[0].substr(59), "13:05:09    " + app.dateText);
  EXPECT_EQ(lines[1], std::string(86, '-'));
  EXPECT_THAT(std::vector<std::string>(lines.begin() + 2, lines.end()),
              ElementsAre("File #1", "   Name: alpha site", "Address: http://alpha.example",
                          "   What? Short", std::string(86, '-'), "File #2", "   Name: beta",
                          "Address: http://beta.example",
                          "   What? First half of a long comment, exactly sixty characters long!",
                          "         and its second half.", std::string(86, '-')));
  EXPECT_EQ(gridLineOf(pages[0], "File #1"), 3);
  EXPECT_THAT(story.boxes(), Contains(HasSubstr("LinkDex v3.3 - Print Item | File #2 is BETA!")));
  EXPECT_THAT(story.messages(), Contains("Adding ... Item #2 (blue)"));
  EXPECT_THAT(story.messages(), Contains("Printing ... Items (blue)"));
}

namespace {

// The item numbers of the blocks on the printed item page.
std::vector<int> itemsPrinted(const PdfPrinter& printer) {
  // Reads the first page only. A missing PDF is recorded as a failure inside pages(), so tests
  // that expect no print look for the file instead of calling this.
  std::vector<int> numbers;
  const auto pages = printer.pages();
  if (pages.empty()) return numbers;
  for (const std::string& line : textLines(pages[0])) {
    if (line.rfind("File #", 0) == 0) numbers.push_back(std::stoi(line.substr(6)));
  }
  return numbers;
}

// Fits the entries made by entries(): "Site 3" is asked about as "SITE 3", since the question puts
// the Name in capitals.
std::string question(int n) {
  return "File #" + std::to_string(n) + " is SITE " + std::to_string(n) + "! Print this one?";
}

}  // namespace

TEST(PrintItems, TheQuestionsStopAtTheEndAtCancelOrWhenThePageIsFull) {
  // In the full page case 11 blocks make 2 + 55 = 57 lines, so a 12th question is asked; its block
  // brings the page to 62, and entries 13 and 14 are never offered.
  const struct {
    const char* name;
    int count;
    const char* start;
    std::vector<int> answers;  // one per question asked, from the start on
    std::vector<int> printed;
  } cases[] = {
      {"starting at the last entry", 3, "3", {IDYES}, {3}},
      {"Cancel at the third question", 5, "1", {IDYES, IDYES, IDCANCEL}, {1, 2}},
      {"No skips an entry", 4, "2", {IDNO, IDYES, IDNO}, {3}},
      // 2 header lines and 5 a block: the 12th block takes the page past 60.
      {"a full page",
       14,
       "1",
       std::vector<int>(12, IDYES),
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Story story;
    PdfPrinter printer(story);
    story.file("web.idx", entries(c.count));
    story.closeAbout().menu(PRINT_ITEM).enterText(c.start);
    int n = std::stoi(c.start);
    // The questions go up by one from the starting number whatever the answers are, so a skipped
    // entry still uses up its number.
    for (const int answer : c.answers) story.answer(answer, question(n++));
    story.run();
    // As many boxes as answers means that no further question came after the last one listed.
    EXPECT_EQ(story.boxes().size(), c.answers.size());
    EXPECT_EQ(itemsPrinted(printer), c.printed);
    EXPECT_EQ(story.cues(), "111");  // start-up, the read, the accepted number
  }
}

TEST(PrintItems, AFullPageOfAnEarlierCommandNeitherStopsNorPrintsAgain) {
  Story story;
  PdfPrinter printer(story);
  story.file("web.idx", entries(14));
  story.closeAbout().menu(PRINT_ITEM).enterText("1");
  for (int n = 1; n <= 12; ++n) story.answer(IDYES, question(n));
  // Runs between the first command and the next. Removing the file also proves that the first
  // command printed it, and any file found at the end must then come from a later command.
  story.check([&] {
    EXPECT_EQ(itemPage().lineCount, 62);
    EXPECT_EQ(std::remove(printer.path().c_str()), 0);
  });
  // Both questions are asked; with nothing accepted nothing is printed.
  story.menu(PRINT_ITEM).enterText("13").answer(IDNO, question(13)).answer(IDNO, question(14));
  // Cancel at the very first question is the other way to accept nothing, and it must not print
  // the kept page either.
  story.menu(PRINT_ITEM).enterText("13").answer(IDCANCEL, question(13));
  story.run();
  EXPECT_FALSE(std::ifstream(printer.path()).good());
  // The first command adds nothing after its accepted number. Each later one gives 1 for the
  // number and 2 because it ends with nothing to print.
  EXPECT_EQ(story.cues(),
            "111"
            "12"
            "12");
  EXPECT_EQ(itemPage().lineCount, 62);  // the earlier page is kept, not printed
  EXPECT_THAT(story.messages(), Not(Contains(HasSubstr("Printer Probs"))));
}

TEST(PrintItems, ARefusedStartingNumberOrNoPrinterEndsWithTheEntriesReturned) {
  {
    SCOPED_TRACE("a refused number");
    Story story;
    PdfPrinter printer(story);
    story.file("web.idx", entries(3));
    // The index has 3 entries, so 4 is the first number out of range. The box has to be answered
    // with OK for the story to go on.
    story.closeAbout().menu(PRINT_ITEM).enterText("4").answer(IDOK);
    story.run();
    EXPECT_THAT(story.boxes(), ElementsAre("Check Value | Enter a number from 1 to 3! | "
                                           "MB_OK|MB_ICONEXCLAMATION | main -> IDOK"));
    EXPECT_FALSE(std::ifstream(printer.path()).good());
    EXPECT_EQ(store.webCount, 3);
  }
  {
    SCOPED_TRACE("no printer");
    Story story;
    PdfPrinter printer(story);
    story.file("web.idx", entries(3));
    // A device value of bare commas stands for no printer. It is set in a step, so it takes effect
    // once the program is running.
    story.closeAbout().check([] { platform::seams().profileDevice = ",,,"; });
    story.menu(PRINT_ITEM).enterText("2").answer(IDYES, question(2)).answer(IDNO, question(3));
    story.run();
    EXPECT_THAT(story.messages(), Contains("Printer Probs!!! (red, 35)"));
    // Start-up, the read and the accepted number give 1 each, and the missing printer gives the 2.
    EXPECT_EQ(story.cues(), "1112");
    // The page keeps its lines: the header, the rule and the block.
    EXPECT_EQ(itemPage().lineCount, 7);
    EXPECT_EQ(itemPage().lines[3], "File #2");
    EXPECT_EQ(store.webCount, 3);
  }
}

TEST(PrintRoutes, TheMenuTheKeyAndTheToolbarReachBothCommands) {
  const struct {
    const char* name;
    std::function<void(Story&)> choose;  // up to the command's first question
    bool index;                          // Print Index, else Print Item
  } cases[] = {
      {"menu Index", [](Story& s) { s.menu(PRINT_INDEX); }, true},
      {"menu Item", [](Story& s) { s.menu(PRINT_ITEM); }, false},
      {"key, first choice", [](Story& s) { s.press('p').pick(1); }, true},
      {"key, second choice", [](Story& s) { s.press('P').pick(2); }, false},
      {"toolbar, first choice",
       [](Story& s) {
         // The message is posted, not sent, so this step returns before the command opens its
         // choice, and the next step can pick from it.
         s.check([] { PostMessage(app.mainWindow, WM_COMMAND, PRINT_BUTTON, 1); }).pick(1);
       },
       true},
      {"toolbar, second choice",
       [](Story& s) {
         s.check([] { PostMessage(app.mainWindow, WM_COMMAND, PRINT_BUTTON, 1); }).pick(2);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Story story;
    PdfPrinter printer(story);
    story.file("web.idx", entries(2));
    story.closeAbout();
    c.choose(story);
    // Starting at 2, the last entry, keeps this to a single question. Print Index asks nothing and
    // needs neither step.
    if (!c.index) story.enterText("2").answer(IDYES, question(2));
    story.run();
    const auto pages = printer.pages();
    ASSERT_EQ(pages.size(), 1u);
    const auto lines = textLines(pages[0]);
    ASSERT_FALSE(lines.empty());
    // The last line tells the two commands apart: an index page ends with its last entry, an item
    // page with the rule that closes the block.
    EXPECT_EQ(lines.back(), c.index ? "   2 Site 2                         http://www.example.org/2"
                                    : std::string(86, '-'));
    EXPECT_EQ(app.commandName, c.index ? "Print Index" : "Print Item");
  }
}
