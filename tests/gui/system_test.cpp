// The system questions against a real temporary folder and the clipboard.
#include "platform/system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "platform/testing.h"

namespace {

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    root = folder.path().toStdString();
  }
  void TearDown() override { platform::resetSeams(); }
  std::string at(const std::string& name) const { return root + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  QTemporaryDir folder;
  std::string root;
};

TEST_F(SystemTest, FileExistsCountsVisibleRegularFilesOnly) {
  write("web.idx", "x");
  write(".hidden", "x");
  ::mkdir(at("folder").c_str(), 0755);
  ::mkdir(at(".dots").c_str(), 0755);
  write(".dots/inside.idx", "x");
  ASSERT_EQ(::symlink(at("web.idx").c_str(), at("link.idx").c_str()), 0);
  ASSERT_EQ(::symlink(at("gone").c_str(), at("dangling.idx").c_str()), 0);
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {at("web.idx"), true},
      {at(".hidden"), false},
      {at("folder"), false},
      {at("missing.idx"), false},
      {at("link.idx"), true},
      {at("dangling.idx"), false},
      {at(".dots/inside.idx"), true},
      {std::string(at("web.idx")) + std::string("\0.bak", 5), false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::fileExists(c.path), c.exists);
  }
}

TEST_F(SystemTest, CurrentDirectoryRoundTrip) {
  const std::string before = platform::currentDirectory();
  ASSERT_TRUE(platform::setCurrentDirectory(root));
  const std::string here = platform::currentDirectory();
  EXPECT_EQ(here, QDir(folder.path()).canonicalPath().toStdString());
  EXPECT_NE(here.back(), platform::PATH_SEPARATOR);
  EXPECT_FALSE(platform::setCurrentDirectory(at("missing")));
  EXPECT_EQ(platform::currentDirectory(), here);
  ASSERT_TRUE(platform::setCurrentDirectory("/"));
  EXPECT_EQ(platform::currentDirectory(), "/");
  platform::setCurrentDirectory(before);
}

TEST_F(SystemTest, VolumeIsTheMountPointOfThePath) {
  write("web.idx", "x");
  for (const std::string& path : {at("web.idx"), at("not/yet/made.idx"), root}) {
    SCOPED_TRACE(path);
    const std::string volume = platform::volumeOf(path);
    ASSERT_FALSE(volume.empty());
    struct stat mine {
    }, mount{}, above{};
    ASSERT_EQ(::stat(root.c_str(), &mine), 0);
    ASSERT_EQ(::stat(volume.c_str(), &mount), 0);
    EXPECT_EQ(mount.st_dev, mine.st_dev);
    EXPECT_EQ(root.rfind(volume == "/" ? "/" : volume + "/", 0), 0u) << volume;
    if (volume != "/") {
      const std::string parent = volume.substr(0, volume.find_last_of('/'));
      ASSERT_EQ(::stat(parent.empty() ? "/" : parent.c_str(), &above), 0);
      EXPECT_NE(above.st_dev, mine.st_dev);
    }
  }
}

TEST_F(SystemTest, FreeSpaceMeasuredOrFromTheSeam) {
  EXPECT_GE(platform::freeBytes(root), 0);
  // A name still to be made is measured on its folder's volume; other
  // writers on that volume may move the figure between the two readings.
  EXPECT_NEAR(static_cast<double>(platform::freeBytes(at("not/yet/made.idx"))),
              static_cast<double>(platform::freeBytes(root)), 256.0 * 1024 * 1024);
  EXPECT_EQ(platform::freeBytes(std::string("/tmp\0x", 6)), -1);
  EXPECT_GT(GetFreeSpace(0), 0);

  struct Case {
    std::int64_t seam;
    std::int32_t reported;
  };
  const Case cases[] = {
      {1234, 1234}, {std::int64_t{1} << 40, std::numeric_limits<std::int32_t>::max()}, {-5, 0}};
  for (const Case& c : cases) {
    platform::seams().freeMemory = c.seam;
    EXPECT_EQ(GetFreeSpace(0), c.reported) << c.seam;
  }
  platform::seams().freeDiskBytes = 99;
  EXPECT_EQ(platform::freeBytes(root), 99);
}

TEST_F(SystemTest, VersionAndPrinterPorts) {
  const std::uint32_t version = GetVersion();
  EXPECT_EQ(version & 0xff, 3u);
  EXPECT_EQ((version >> 8) & 0xff, 95u);
  for (int port : {1, 2, 3, -1, 4}) EXPECT_EQ(platform::printerPortStatus(port), 0) << port;
  platform::seams().printerPorts = std::array<int, 4>{0x08, 0x90, 0, 0};
  EXPECT_EQ(platform::printerPortStatus(1), 0x90);
  EXPECT_EQ(platform::printerPortStatus(4), 0);
}

TEST(Clipboard, TextRoundTripsAsUtf8) {
  ASSERT_TRUE(platform::setClipboardText("Caf\xc3\xa9 & http://example.org/"));
  EXPECT_EQ(platform::clipboardText(),
            std::optional<std::string>("Caf\xc3\xa9 & http://example.org/"));
  ASSERT_TRUE(platform::setClipboardText(""));
  EXPECT_EQ(platform::clipboardText(), std::nullopt);
}

}  // namespace

// A trace line is one line whatever its fields hold: tab, line ends,
// backslash and NUL are written as escapes, and no field is cut short.
TEST(Trace, ControlCharactersAndNulAreEscaped) {
  const platform::TraceEvent event{
      "message", {std::string("'http://a\0b' now in ClipBoard", 29), "tab\there", "a\\b\r\n"}};
  EXPECT_EQ(event.line(), "message\t'http://a\\0b' now in ClipBoard\ttab\\there\ta\\\\b\\r\\n");
}
