// The WAVE resources and the length the player waits for.
#include "platform/sound.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/internal.h"
#include "platform/testing.h"

namespace {

QByteArray le32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray le16(quint16 v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray chunk(const char* id, const QByteArray& body, quint32 declared = 0) {
  QByteArray c = QByteArray(id, 4) + le32(declared != 0 ? declared : body.size()) + body;
  if (body.size() % 2 != 0) c += '\0';
  return c;
}
QByteArray fmt(int channels, int rate, int bits) {
  const int block = channels * bits / 8;
  return chunk("fmt ", le16(1) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) +
                           le16(bits));
}
QByteArray riff(const QByteArray& chunks) {
  return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

TEST(WaveLength, FromTheHeader) {
  struct Case {
    const char* name;
    QByteArray wave;
    int expected;
  };
  const Case cases[] = {
      {"mono 8-bit like WAVE_1", riff(fmt(1, 22050, 8) + chunk("data", QByteArray(11530, 'a'))),
       523},
      {"stereo 16-bit like WAVE_2", riff(fmt(2, 22050, 16) + chunk("data", QByteArray(42492, 'a'))),
       482},
      {"odd chunk before the data is padded",
       riff(fmt(1, 22050, 8) + chunk("LIST", QByteArray(3, 'x')) +
            chunk("data", QByteArray(2205, 'a'))),
       100},
      {"data cut short counts what is there",
       riff(fmt(1, 1000, 8) + chunk("data", QByteArray(250, 'a'), 100000)), 250},
      {"not RIFF", "RIFX" + riff(fmt(1, 22050, 8)).mid(4), -1},
      {"too short", "RIFF", -1},
      {"no fmt chunk", riff(chunk("data", QByteArray(100, 'a'))), -1},
      {"no data chunk", riff(fmt(1, 22050, 8)), -1},
      {"byte rate 0",
       riff(chunk("fmt ", le16(1) + le16(1) + le32(0) + le32(0) + le16(1) + le16(8)) +
            chunk("data", QByteArray(100, 'a'))),
       -1},
      {"fmt chunk too small", riff(chunk("fmt ", le16(1) + le16(1)) + chunk("data", "ab")), -1},
      {"huge chunk length before fmt",
       riff(chunk("junk", QByteArray(8, 'j'), 0xFFFFFFF0u) + fmt(1, 22050, 8)), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::detail::waveLengthMs(c.wave.constData(), c.wave.size()), c.expected);
  }
}

class WaveResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::clearTrace();
    platform::seams().silent = true;
  }
};

TEST_F(WaveResourceTest, ResourcesAreCachedAndTheirLengthsKnown) {
  EXPECT_EQ(lockWaveResource("NO_SUCH_WAVE"), nullptr);
  const void* first = lockWaveResource("WAVE_1");
  ASSERT_NE(first, nullptr) << "WAVE_1 is missing from the resources";
  unlockWaveResource(first);
  EXPECT_EQ(lockWaveResource("WAVE_1"), first);

  struct Case {
    const char* name;
    int ms;
  };
  for (const Case& c : {Case{"WAVE_1", 523}, Case{"WAVE_2", 482}}) {
    SCOPED_TRACE(c.name);
    const void* data = lockWaveResource(c.name);
    ASSERT_NE(data, nullptr);
    QFile file(QString(":/resources/") + c.name + ".wav");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int ms = platform::detail::waveLengthMs(static_cast<const char*>(data), file.size());
    EXPECT_NEAR(ms, c.ms, 15);
  }
}

TEST_F(WaveResourceTest, PlayingIsTracedByName) {
  EXPECT_FALSE(sndPlaySound(nullptr, SND_SYNC | SND_NODEFAULT | SND_MEMORY));
  const char notOurs[] = "RIFF";
  EXPECT_FALSE(sndPlaySound(notOurs, SND_SYNC | SND_NODEFAULT | SND_MEMORY));
  const void* data = lockWaveResource("WAVE_2");
  ASSERT_NE(data, nullptr) << "WAVE_2 is missing from the resources";
  EXPECT_TRUE(sndPlaySound(data, SND_SYNC | SND_NODEFAULT | SND_MEMORY));
  ASSERT_EQ(platform::traceEvents().size(), 2u);
  EXPECT_EQ(platform::traceEvents()[0].fields, std::vector<std::string>({"unknown"}));
  EXPECT_EQ(platform::traceEvents()[1].kind, "sound");
  EXPECT_EQ(platform::traceEvents()[1].fields, std::vector<std::string>({"WAVE_2"}));
}

// Plays for real (not silent): the sound server is looked up in a folder of
// the test's own, and the player's sound card is ALSA's null device, which
// takes the sound and plays it nowhere.
class WavePlayingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    platform::resetSeams();
    platform::clearTrace();
    for (const char* name : NAMES) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    unsetenv("PULSE_SERVER");
    setenv("XDG_RUNTIME_DIR", folder_.path().toUtf8().constData(), 1);
    const std::string conf = folder_.filePath("asound.conf").toStdString();
    std::ofstream(conf) << "pcm.!default { type null }\n";
    setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
    setenv("CANBERRA_DRIVER", "alsa", 1);
  }
  void TearDown() override {
    if (server_ >= 0) ::close(server_);
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(NAMES[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(NAMES[i]);
      }
    }
    platform::resetSeams();
  }
  // A socket where the session's sound server listens.
  bool listenAsSoundServer() {
    const std::string path = folder_.filePath("pulse/native").toStdString();
    if (!QDir(folder_.path()).mkpath("pulse")) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) return false;
    path.copy(address.sun_path, path.size());
    server_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return server_ >= 0 &&
           ::bind(server_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
           ::listen(server_, 1) == 0;
  }

 private:
  static constexpr const char* NAMES[] = {"PULSE_SERVER", "XDG_RUNTIME_DIR", "ALSA_CONFIG_PATH",
                                          "CANBERRA_DRIVER"};
  QTemporaryDir folder_;
  std::vector<std::optional<std::string>> saved_;
  int server_ = -1;
};

TEST_F(WavePlayingTest, WithoutASoundServerNothingPlaysAndTheCallReturnsAtOnce) {
  if (::access("/run/pulse/native", F_OK) == 0) GTEST_SKIP() << "a system sound server runs here";
  const void* data = lockWaveResource("WAVE_2");
  ASSERT_NE(data, nullptr);
  const long before = platform::realMsWaited();
  EXPECT_FALSE(sndPlaySound(data, SND_SYNC | SND_NODEFAULT | SND_MEMORY));
  EXPECT_EQ(platform::realMsWaited(), before) << "waited for a sound that did not play";
  ASSERT_EQ(platform::traceEvents().size(), 1u);
  EXPECT_EQ(platform::traceEvents()[0].fields, std::vector<std::string>({"WAVE_2"}));
}

TEST_F(WavePlayingTest, WithASoundServerTheCallReturnsWhenTheSoundHasEnded) {
  ASSERT_TRUE(listenAsSoundServer());
  for (const char* name : {"WAVE_1", "WAVE_2"}) {
    SCOPED_TRACE(name);
    const void* data = lockWaveResource(name);
    ASSERT_NE(data, nullptr);
    QFile file(QString(":/resources/") + name + ".wav");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const int ms = platform::detail::waveLengthMs(static_cast<const char*>(data), file.size());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(sndPlaySound(data, SND_SYNC | SND_NODEFAULT | SND_MEMORY));
    EXPECT_GE(timer.elapsed(), ms - 5) << "returned before the sound's end";
  }
}

}  // namespace
