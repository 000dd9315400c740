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

#include "core/paths.h"
#include "platform/testing.h"

namespace {

// What the threads share; it lives as long as the last of them.
struct Asking {
  std::mutex lock;
  std::condition_variable answered;
  std::vector<platform::VolumeAnswer> answers;
  std::vector<bool> done;
  // Counts the threads started for this call that have not finished yet. Roots skipped because
  // they are still silent are not counted, so the wait can end without them.
  std::size_t left = 0;
};

// Roots asked earlier that have not answered yet: not asked again.
std::mutex silentLock;
// Holds each root or path from the moment it is asked until its thread comes back; askVolumes and
// volumeHolding share it. A dead mount therefore ties up one thread, however often it is asked
// about.
std::set<std::string> silent;

std::int64_t bytes(unsigned long long blocks, unsigned long long size) {
  const auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  // Caps the product instead of letting it wrap. With a size of 4096 the largest block count that
  // passes is 2251799813685247; one more returns the int64 maximum. A size of 0 skips the division
  // and gives 0.
  if (size != 0 && blocks > limit / size) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * size);
}

// Waits until done() holds or boundMs have passed, while windows keep
// painting (input waits its turn); held is the lock of answered.
template <typename Done>
void waitBounded(std::unique_lock<std::mutex>& held, std::condition_variable& answered, Done done,
                 int boundMs) {
  if (platform::seams().volumeAnswerMs) boundMs = *platform::seams().volumeAnswerMs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // Waits in slices of 10 ms so that painting goes on even while no thread answers; a notify
    // ends the slice early.
    answered.wait_for(held, std::chrono::milliseconds(10));
    if (!done() && QCoreApplication::instance()) {
      // The lock is let go while events run, so that threads can store their answers meanwhile,
      // and is taken again before done() reads the shared state.
      held.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
      held.lock();
    }
  }
}

bool holds(const std::string& root, const std::string& path) {
  // The added slash keeps to whole path parts: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab". The
  // root "/" needs its own test, since "//" would match no ordinary path.
  return root == "/" || path == root || path.rfind(root + "/", 0) == 0;
}

platform::VolumeAnswer ask(const std::string& root) {
  platform::VolumeAnswer answer;
  // Set before the calls that can fail: a root that is missing or no folder has still answered,
  // but is not usable and keeps its sizes at -1.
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
  // Every thread holds its own reference, so one that comes back after the bound still writes into
  // live memory.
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
      // Counted before the thread starts, so its decrement cannot come first and end the wait too
      // early.
      ++asking->left;
    }
    std::thread([asking, i, root = roots[i]] {
      const VolumeAnswer answer = ask(root);
      {
        const std::lock_guard<std::mutex> held(silentLock);
        // Erased before the answer is recorded, so that when left reaches 0 the roots asked here
        // may be asked again.
        silent.erase(root);
      }
      const std::lock_guard<std::mutex> held(asking->lock);
      asking->answers[i] = answer;
      asking->done[i] = true;
      --asking->left;
      asking->answered.notify_all();
    }).detach();
  }
  std::unique_lock<std::mutex> held(asking->lock);
  waitBounded(
      held, asking->answered, [&] { return asking->left == 0; }, boundMs);
  std::vector<VolumeAnswer> answers(roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    // The lock is still held, so no late thread writes during the copy. Roots not done keep the
    // default answer, with answered false.
    if (asking->done[i]) answers[i] = asking->answers[i];
    if (answers[i].usable && seams().freeDiskBytes) answers[i].freeBytes = *seams().freeDiskBytes;
  }
  return answers;
}

std::string volumeHolding(const std::string& path, int boundMs) {
  struct Found {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
    std::string volume;
  };
  auto found = std::make_shared<Found>();
  bool asked = false;
  {
    const std::lock_guard<std::mutex> held(silentLock);
    asked = silent.insert(path).second;
  }
  if (asked) {
    std::thread([found, path] {
      const std::string at = existingAncestor(path);
      struct stat info {};
      const std::string volume = ::stat(at.c_str(), &info) == 0 ? volumeTop(at) : std::string();
      {
        const std::lock_guard<std::mutex> held(silentLock);
        silent.erase(path);
      }
      const std::lock_guard<std::mutex> held(found->lock);
      found->volume = volume;
      found->done = true;
      found->answered.notify_all();
    }).detach();
    std::unique_lock<std::mutex> held(found->lock);
    waitBounded(
        held, found->answered, [&] { return found->done; }, boundMs);
    if (found->done) return found->volume;
  }
  std::ifstream table("/proc/self/mountinfo", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(table), {}};
  std::string deepest = "/";
  for (const Mount& mount : parseMountInfo(text)) {
    // Only strings from the kernel's table are compared here. The longest match wins: for
    // "/mnt/a/x", "/mnt/a" is taken over "/".
    if (holds(mount.root, path) && mount.root.size() > deepest.size()) deepest = mount.root;
  }
  return deepest;
}

}  // namespace platform
