// The volumes, each asked on a thread of its own: a stat or statvfs on a
// mount whose server is gone blocks for good, and no window may wait on it.
#include "platform/volumes.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/testing.h"

namespace {

// What the threads share; it lives as long as the last of them.
struct Asking {
  std::mutex lock;
  std::condition_variable answered;
  std::vector<platform::VolumeAnswer> answers;
  std::vector<bool> done;
  std::size_t left = 0;
};

// Roots asked earlier that have not answered yet: not asked again.
std::mutex silentLock;
std::set<std::string> silent;

std::int64_t bytes(unsigned long long blocks, unsigned long long size) {
  const auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  if (size != 0 && blocks > limit / size) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * size);
}

platform::VolumeAnswer ask(const std::string& root) {
  platform::VolumeAnswer answer;
  answer.answered = true;
  struct stat info {};
  struct statvfs space {};
  if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      ::statvfs(root.c_str(), &space) != 0) {
    return answer;
  }
  answer.usable = true;
  answer.freeBytes = bytes(space.f_bavail, space.f_frsize);
  answer.totalBytes = bytes(space.f_blocks, space.f_frsize);
  return answer;
}

}  // namespace

namespace platform {

std::vector<Mount> userVolumes() {
  std::ifstream table("/proc/self/mountinfo", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(table), {}};
  return ::userVolumes(parseMountInfo(text));
}

std::vector<VolumeAnswer> askVolumes(const std::vector<std::string>& roots, int boundMs) {
  auto asking = std::make_shared<Asking>();
  asking->answers.resize(roots.size());
  asking->done.resize(roots.size(), false);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    {
      const std::lock_guard<std::mutex> held(silentLock);
      if (!silent.insert(roots[i]).second) continue;  // still silent: not answering
    }
    {
      const std::lock_guard<std::mutex> held(asking->lock);
      ++asking->left;
    }
    std::thread([asking, i, root = roots[i]] {
      const VolumeAnswer answer = ask(root);
      {
        const std::lock_guard<std::mutex> held(silentLock);
        silent.erase(root);
      }
      const std::lock_guard<std::mutex> held(asking->lock);
      asking->answers[i] = answer;
      asking->done[i] = true;
      --asking->left;
      asking->answered.notify_all();
    }).detach();
  }
  if (seams().volumeAnswerMs) boundMs = *seams().volumeAnswerMs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  std::unique_lock<std::mutex> held(asking->lock);
  while (asking->left > 0 && std::chrono::steady_clock::now() < deadline) {
    asking->answered.wait_for(held, std::chrono::milliseconds(10));
    if (asking->left > 0 && QCoreApplication::instance()) {
      held.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
      held.lock();
    }
  }
  std::vector<VolumeAnswer> answers(roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    if (asking->done[i]) answers[i] = asking->answers[i];
    if (answers[i].usable && seams().freeDiskBytes) answers[i].freeBytes = *seams().freeDiskBytes;
  }
  return answers;
}

}  // namespace platform
