// The WAVE resources and the length the player waits for.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QtEndian>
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

}  // namespace
