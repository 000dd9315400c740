// WAVE resources and synchronous playing through QSoundEffect. The wait is
// the sound's length from its header, since Qt's "finished" is unreliable.
#include "platform/sound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

#include "platform/internal.h"
#include "platform/testing.h"

namespace {

struct WaveResource {
  QByteArray bytes;  // stays alive: the program holds a pointer into it
  QSoundEffect* effect = nullptr;
};

// Never destroyed: pointers handed out must outlive every caller, and the
// effects belong to the application object.
std::map<std::string, WaveResource, std::less<>>& resources() {
  static auto* cache = new std::map<std::string, WaveResource, std::less<>>;
  return *cache;
}

std::uint32_t readLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

namespace platform::detail {

int waveLengthMs(const char* data, qsizetype size) {
  if (data == nullptr || size < 12) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  if (std::string_view(data, 4) != "RIFF" || std::string_view(data + 8, 4) != "WAVE") return -1;

  std::uint32_t byteRate = 0;
  std::int64_t dataBytes = -1;
  qsizetype at = 12;
  while (size - at >= 8) {
    const std::string_view id(data + at, 4);
    const std::int64_t length = readLe32(bytes + at + 4);
    const qsizetype body = at + 8;
    const std::int64_t available = size - body;
    if (id == "fmt ") {
      if (length < 16 || available < 16) return -1;
      byteRate = readLe32(bytes + body + 8);
    } else if (id == "data") {
      // A length past the end (a cut file) counts only the bytes present.
      dataBytes = length < available ? length : available;
    }
    if (length >= available) break;
    at = body + static_cast<qsizetype>(length) + (length & 1);
  }
  if (byteRate == 0 || dataBytes < 0) return -1;
  const std::int64_t ms = (dataBytes * 1000 + byteRate / 2) / byteRate;
  return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                              : static_cast<int>(ms);
}

}  // namespace platform::detail

const void* lockWaveResource(std::string_view name) {
  auto& cache = resources();
  auto found = cache.find(name);
  if (found == cache.end()) {
    QFile file(":/resources/" + platform::detail::qs(name) + ".wav");
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) return nullptr;
    found = cache.emplace(std::string(name), WaveResource{std::move(bytes), nullptr}).first;
  }
  return found->second.bytes.constData();
}

void unlockWaveResource(const void* /*data*/) {
  // The bytes stay cached for the next cue; nothing to release.
}

bool sndPlaySound(const void* data, unsigned /*flags*/) {
  if (data == nullptr) return false;
  auto& cache = resources();
  auto found = cache.begin();
  while (found != cache.end() && found->second.bytes.constData() != data) ++found;
  if (found == cache.end()) {
    // Only our own resources have a known size to read safely.
    platform::trace("sound", {"unknown"});
    return false;
  }
  const std::string& name = found->first;
  WaveResource& wave = found->second;
  platform::trace("sound", {name});
  if (platform::seams().silent) return true;
  if (QMediaDevices::audioOutputs().isEmpty()) return false;

  const int ms = platform::detail::waveLengthMs(wave.bytes.constData(), wave.bytes.size());
  if (ms < 0) return false;
  if (wave.effect == nullptr) {
    wave.effect = new QSoundEffect(QMediaDevices::defaultAudioOutput(), qApp);
    wave.effect->setSource(QUrl("qrc:/resources/" + platform::detail::qs(name) + ".wav"));
  }
  wave.effect->play();
  platform::detail::waitMs(ms);
  return true;
}
