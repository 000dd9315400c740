// The printer of the layer on its PDF file: the device context, the page in
// device pixels, the escapes, and text in a rectangle, clipped, in the face
// that stands for "ms san serif".
#include "platform/printer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/gdi.h"
#include "platform/testing.h"

namespace {

// Runs a command line program and gives back what it wrote. If it cannot start, takes over 20
// seconds or exits with an error, the test is marked failed but goes on, and the empty text
// returned makes the caller's own search fail too.
std::string tool(const QString& name, const QStringList& arguments) {
  QProcess process;
  process.start(name, arguments);
  if (!process.waitForFinished(20000) || process.exitCode() != 0) {
    ADD_FAILURE() << name.toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return process.readAllStandardOutput().toStdString();
}

class PdfPrinterLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The user's own settings file is kept out of the way.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder_.path());
    path_ = folder_.filePath(QStringLiteral("page.pdf")).toStdString();
    ::setenv(platform::PRINTER_PDF_VARIABLE, path_.c_str(), 1);
    // The seams outlive a test, so a device left there by an earlier one is dropped before the
    // first question.
    platform::seams().profileDevice.reset();
  }
  // The environment belongs to the whole process; without this a later test would still find the
  // path of this one's file.
  void TearDown() override { ::unsetenv(platform::PRINTER_PDF_VARIABLE); }

  bool printed() const { return std::ifstream(path_).good(); }
  std::string text() const {
    return tool(QStringLiteral("pdftotext"), {QString::fromStdString(path_), QStringLiteral("-")});
  }

  QTemporaryDir folder_;
  std::string path_;
};

}  // namespace

TEST_F(PdfPrinterLayer, APageOfClippedTextInTheMonospacedFace) {
  EXPECT_EQ(GetProfileString("windows", "device", ",,,", 80), "PDF,PDF,FILE:");
  EXPECT_EQ(GetProfileString("windows", "device", ",,,", 4), "PDF");  // cut to size - 1
  EXPECT_EQ(platform::defaultPrinterStatus(), 0x90);
  HDC printer = CreateDC("PDF", "PDF", "FILE:", nullptr);
  ASSERT_NE(printer, nullptr);
  ASSERT_GT(Escape(printer, STARTDOC, "Layer test"), 0);
  const int width = GetDeviceCaps(printer, HORZRES), height = GetDeviceCaps(printer, VERTRES);
  // The default page at high resolution: portrait and many pixels wide.
  EXPECT_GT(width, 2000);
  EXPECT_GT(height, width);
  // A grid of 96 columns by 72 lines. On a page 2400 pixels wide a column is 25, and the rectangle
  // below runs from 25 to 150: room for five characters of the ten.
  const int column = width / 96, line = height / 72;
  HFONT font = CreateFont(line, column, 0, 0, FW_NORMAL, false, false, false, OEM_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                          FF_MODERN | DEFAULT_PITCH, "ms san serif");
  selectFont(printer, font);
  // Ten characters in a rectangle five columns wide: the rest is clipped.
  DrawText(printer, "ABCDEFGHIJ", RECT{column, line, 6 * column, 2 * line},
           DT_SINGLELINE | DT_VCENTER);
  EXPECT_GT(Escape(printer, NEWFRAME), 0);
  EXPECT_GT(Escape(printer, ENDDOC), 0);
  // The font is still selected into the context, so the context goes first.
  DeleteDC(printer);
  DeleteObject(font);
  ASSERT_TRUE(printed());
  // The line break straight after E is what shows that F to J were clipped.
  EXPECT_EQ(text().substr(0, 6), "ABCDE\n");
  EXPECT_NE(
      tool(QStringLiteral("pdffonts"), {QString::fromStdString(path_)}).find("LiberationMono"),
      std::string::npos);
  EXPECT_NE(
      tool(QStringLiteral("pdfinfo"), {QString::fromStdString(path_)}).find("Pages:           1"),
      std::string::npos);
}

TEST_F(PdfPrinterLayer, TwoFramesInARowGiveABlankPageAndAnUnendedDocumentIsNotWritten) {
  HDC printer = CreateDC("PDF", "PDF", "FILE:", nullptr);
  ASSERT_NE(printer, nullptr);
  ASSERT_GT(Escape(printer, STARTDOC, "Frames"), 0);
  DrawText(printer, "first", RECT{0, 0, 2000, 100}, DT_SINGLELINE);
  EXPECT_GT(Escape(printer, NEWFRAME), 0);
  // Nothing is drawn between the two frames, so the second one is the blank page. The count of 2
  // also shows that ENDDOC adds none after it.
  EXPECT_GT(Escape(printer, NEWFRAME), 0);
  EXPECT_GT(Escape(printer, ENDDOC), 0);
  DeleteDC(printer);
  EXPECT_NE(
      tool(QStringLiteral("pdfinfo"), {QString::fromStdString(path_)}).find("Pages:           2"),
      std::string::npos);

  // The first document's file must go, or printed() at the end would find it.
  ASSERT_EQ(std::remove(path_.c_str()), 0);
  printer = CreateDC("PDF", "PDF", "FILE:", nullptr);
  ASSERT_GT(Escape(printer, STARTDOC, "Abandoned"), 0);
  DrawText(printer, "never sent", RECT{0, 0, 2000, 100}, DT_SINGLELINE);
  // No ENDDOC came before this, so the page drawn is lost with the context.
  DeleteDC(printer);
  EXPECT_FALSE(printed());
}

TEST_F(PdfPrinterLayer, OnlyTheNamesItAnswersMakeAContext) {
  EXPECT_EQ(CreateDC("PDF", "Other", "FILE:", nullptr), nullptr);
  EXPECT_EQ(CreateDC("WINSPOOL", "PDF", "LPT1:", nullptr), nullptr);
  // The three names are right here; the pointer alone makes the difference to the call that works.
  const int initData = 0;
  EXPECT_EQ(CreateDC("PDF", "PDF", "FILE:", &initData), nullptr);
  ::unsetenv(platform::PRINTER_PDF_VARIABLE);
  EXPECT_EQ(CreateDC("PDF", "PDF", "FILE:", nullptr), nullptr);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
  EXPECT_EQ(Escape(nullptr, STARTDOC, "x"), SP_ERROR);
}

namespace {

// A scheduler that takes connections and never answers: a socket on the
// loopback address that listens and accepts nothing.
class SilentScheduler {
 public:
  // The address is zeroed, so the port asked for is 0 and the system picks a free one; getsockname
  // then reads it back for the text form. Listening is enough for the system to complete
  // connections, so a client gets through and then waits. If a step fails, server() stays empty,
  // which the test checks.
  SilentScheduler() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    server_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  }
  ~SilentScheduler() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  SilentScheduler(const SilentScheduler&) = delete;
  SilentScheduler& operator=(const SilentScheduler&) = delete;
  const std::string& server() const { return server_; }

 private:
  int fd_ = -1;
  std::string server_;
};

}  // namespace

TEST(CupsPrinterLayer, ASchedulerThatNeverAnswersIsNoPrinterAndTheWindowsKeepPainting) {
  // Kept for the whole test: once it is destroyed the port no longer takes connections, which is a
  // different case from silence.
  const SilentScheduler scheduler;
  ASSERT_FALSE(scheduler.server().empty());
  ::unsetenv(platform::PRINTER_PDF_VARIABLE);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  platform::seams().profileDevice.reset();
  ::setenv("CUPS_SERVER", scheduler.server().c_str(), 1);
  // Events other than input are handled while the program waits: a timer
  // armed before the question has fired by the time it is answered.
  bool painted = false;
  // A zero timer fires only from an event loop, and the test runs none itself, so painted turns
  // true only if the question that follows handles events.
  QTimer::singleShot(0, [&] { painted = true; });
  EXPECT_EQ(platform::defaultPrinterStatus(), 0);
  EXPECT_TRUE(painted);
  EXPECT_EQ(GetProfileString("windows", "device", ",,,", 80), ",,,");
  EXPECT_EQ(CreateDC("CUPS", "linkdex-test", "CUPS:", nullptr), nullptr);
  ::unsetenv("CUPS_SERVER");
}
