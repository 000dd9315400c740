// libcups as the printer uses it. Every request gets a connection of its own
// whose every wait ends after a few seconds, and runs on a thread beside the
// program's, which waits for it a bounded time while windows keep painting.
// A request still running when the program stops waiting ends by itself at
// its own time limit; its answer is dropped.
#include "platform/cups.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/symbol_table.h"
#include "platform/testing.h"

namespace {

using namespace std::chrono_literals;

// libcups' wait for one answer or for the connection, and the program's
// wait for a whole request (its connection, questions and answers).
constexpr double ANSWER_SECONDS = 4;
constexpr int CONNECT_MS = 4000;
constexpr auto REQUEST_BOUND = 6s;
// How often the waiting program lets its windows paint.
constexpr auto PAINT_SLICE = 20ms;

constexpr const char* CUPS_STOPPED = "5";

struct Cups {
  decltype(&cupsServer) server = nullptr;
  decltype(&ippPort) port = nullptr;
  decltype(&cupsEncryption) encryption = nullptr;
  decltype(&httpConnect2) connect = nullptr;
  decltype(&httpSetTimeout) setTimeout = nullptr;
  decltype(&httpClose) close = nullptr;
  decltype(&cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&cupsGetOption) getOption = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
  decltype(&cupsGetDestMediaDefault) mediaDefault = nullptr;
  decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
  decltype(&cupsPrintFile2) printFile = nullptr;
  decltype(&cupsLastErrorString) lastError = nullptr;
  bool loaded = false;
};

const Cups& cups() {
  static const Cups loaded = [] {
    Cups c;
    SymbolTable table({"libcups.so.2"});
    table.bind(c.server, "cupsServer");
    table.bind(c.port, "ippPort");
    table.bind(c.encryption, "cupsEncryption");
    table.bind(c.connect, "httpConnect2");
    table.bind(c.setTimeout, "httpSetTimeout");
    table.bind(c.close, "httpClose");
    table.bind(c.getNamedDest, "cupsGetNamedDest");
    table.bind(c.getOption, "cupsGetOption");
    table.bind(c.freeDests, "cupsFreeDests");
    table.bind(c.copyDestInfo, "cupsCopyDestInfo");
    table.bind(c.mediaDefault, "cupsGetDestMediaDefault");
    table.bind(c.freeDestInfo, "cupsFreeDestInfo");
    table.bind(c.printFile, "cupsPrintFile2");
    table.bind(c.lastError, "cupsLastErrorString");
    c.loaded = table.status().ok();
    return c;
  }();
  return loaded;
}

// A connection of our own to the scheduler the user's settings name; each
// wait on it gives up after ANSWER_SECONDS.
class Connection {
 public:
  explicit Connection(const Cups& c) : c_(c) {
    http_ =
        c.connect(c.server(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1, CONNECT_MS, nullptr);
    if (http_) {
      c.setTimeout(
          http_, ANSWER_SECONDS, [](http_t*, void*) { return 0; }, nullptr);
    }
  }
  ~Connection() {
    if (http_) c_.close(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }

 private:
  const Cups& c_;
  http_t* http_ = nullptr;
};

// Runs request (what it asks, for the trace) on a thread of its own and
// waits at most REQUEST_BOUND for its answer; nothing when it did not come
// in time.
template <class T>
std::optional<T> bounded(const std::string& what, std::function<std::optional<T>()> request) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::optional<T> answer;
  };
  auto shared = std::make_shared<Shared>();
  std::thread([shared, request = std::move(request)] {
    std::optional<T> answer = request();
    const std::lock_guard lock(shared->mutex);
    shared->answer = std::move(answer);
    shared->done = true;
    shared->answered.notify_all();
  }).detach();

  const QCoreApplication* application = QCoreApplication::instance();
  const bool paints = application && QThread::currentThread() == application->thread();
  platform::trace("cups", {"asking", what});
  const auto deadline = std::chrono::steady_clock::now() + REQUEST_BOUND;
  std::unique_lock lock(shared->mutex);
  while (!shared->done) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      platform::trace("cups", {"no answer", what});
      return std::nullopt;
    }
    const std::chrono::steady_clock::duration left = deadline - now;
    shared->answered.wait_for(
        lock, paints ? std::min<std::chrono::steady_clock::duration>(left, PAINT_SLICE) : left);
    if (!shared->done && paints) {
      lock.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      lock.lock();
    }
  }
  return std::move(shared->answer);
}

}  // namespace

namespace platform::detail {

std::optional<CupsQueue> cupsQueue(const std::string& name, bool withPaper) {
  return bounded<CupsQueue>(
      name.empty() ? "the default queue" : "queue " + name,
      [name, withPaper]() -> std::optional<CupsQueue> {
        const Cups& c = cups();
        if (!c.loaded) return std::nullopt;
        const Connection http(c);
        if (!http.get()) return std::nullopt;
        cups_dest_t* dest =
            c.getNamedDest(http.get(), name.empty() ? nullptr : name.c_str(), nullptr);
        if (!dest) return std::nullopt;
        CupsQueue queue{dest->name ? dest->name : "", true, std::nullopt};
        const char* state = c.getOption("printer-state", dest->num_options, dest->options);
        const char* accepting =
            c.getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        if (state && std::string_view(state) == CUPS_STOPPED) queue.takesJobs = false;
        if (accepting && std::string_view(accepting) == "false") queue.takesJobs = false;
        if (withPaper) {
          if (cups_dinfo_t* info = c.copyDestInfo(http.get(), dest)) {
            cups_size_t size{};
            if (c.mediaDefault(http.get(), dest, info, 0, &size) && size.width > 0 &&
                size.length > 0) {
              // libcups gives hundredths of a millimetre.
              queue.paper = CupsPaper{size.width / 100.0, size.length / 100.0, size.left / 100.0,
                                      size.top / 100.0,   size.right / 100.0,  size.bottom / 100.0};
            }
            c.freeDestInfo(info);
          }
        }
        c.freeDests(1, dest);
        if (queue.name.empty()) return std::nullopt;
        return queue;
      });
}

Result<int> cupsPrint(const std::string& queue, const std::string& path, const std::string& title) {
  std::optional<Result<int>> answer = bounded<Result<int>>(
      "a job on " + queue, [queue, path, title]() -> std::optional<Result<int>> {
        const Cups& c = cups();
        if (!c.loaded) return Result<int>(Error{ErrorKind::CannotOpen, 0, "no CUPS library"});
        const Connection http(c);
        if (!http.get()) {
          return Result<int>(Error{ErrorKind::CannotOpen, 0, "the scheduler cannot be reached"});
        }
        const int id =
            c.printFile(http.get(), queue.c_str(), path.c_str(), title.c_str(), 0, nullptr);
        if (id > 0) return Result<int>(id);
        const char* why = c.lastError();
        return Result<int>(Error{ErrorKind::Refused, 0, why ? why : "the job was not taken"});
      });
  if (!answer) return Error{ErrorKind::TimedOut, 0, "the scheduler did not answer in time"};
  return std::move(*answer);
}

}  // namespace platform::detail
