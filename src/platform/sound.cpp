// WAVE resources and synchronous playing through libcanberra. Its player is
// opened at the first cue that finds a sound server, and kept; the wait is
// the sound's length from its header.
#include "platform/sound.h"

#include <canberra.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "platform/internal.h"
#include "platform/testing.h"

namespace {

struct WaveResource {
  QByteArray bytes;  // stays alive: the program holds a pointer into it
  int file = -1;     // a memory file with the same bytes, for the player to open by name
};

// Never destroyed: pointers handed out must outlive every caller.
std::map<std::string, WaveResource, std::less<>>& resources() {
  static auto* cache = new std::map<std::string, WaveResource, std::less<>>;
  return *cache;
}

std::uint32_t readLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool isSocket(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether the desktop has a sound server to play through, looked up where
// its clients look (a named server, the session's socket, the system's),
// so that a desktop without one costs a stat and no library.
bool soundServerPresent() {
  if (const char* named = std::getenv("PULSE_SERVER"); named != nullptr && *named != '\0') {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string session = runtime != nullptr && *runtime != '\0'
                                  ? std::string(runtime)
                                  : "/run/user/" + std::to_string(::getuid());
  return isSocket(session + "/pulse/native") || isSocket("/run/pulse/native");
}

// The player, opened at the first cue that needs it and kept; tried again
// at the next cue when it could not be opened.
ca_context* player() {
  static ca_context* context = nullptr;
  if (context != nullptr) return context;
  ca_context* made = nullptr;
  if (ca_context_create(&made) != CA_SUCCESS) return nullptr;
  ca_context_change_props(made, CA_PROP_APPLICATION_NAME, "LinkDex", nullptr);
  if (ca_context_open(made) != CA_SUCCESS) {
    ca_context_destroy(made);
    return nullptr;
  }
  context = made;
  return context;
}

// The player opens sounds by file name: the resource's bytes go once into
// a memory file that the process names through /proc.
std::string fileNameOf(WaveResource& wave, const std::string& name) {
  if (wave.file < 0) {
    const int file = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (file < 0) return {};
    const auto size = static_cast<std::size_t>(wave.bytes.size());
    if (::write(file, wave.bytes.constData(), size) != static_cast<ssize_t>(size)) {
      ::close(file);
      return {};
    }
    wave.file = file;
  }
  return "/proc/self/fd/" + std::to_string(wave.file);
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
    found = cache.emplace(std::string(name), WaveResource{std::move(bytes), -1}).first;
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
  if (!soundServerPresent()) return false;

  const int ms = platform::detail::waveLengthMs(wave.bytes.constData(), wave.bytes.size());
  if (ms < 0) return false;
  ca_context* context = player();
  const std::string file = fileNameOf(wave, name);
  if (context == nullptr || file.empty()) return false;
  // No cache: the sound server keeps no copy of a file it cannot reopen.
  if (ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, file.c_str(), CA_PROP_MEDIA_ROLE, "event",
                      CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr) != CA_SUCCESS) {
    return false;
  }
  platform::detail::waitMs(ms);
  return true;
}
