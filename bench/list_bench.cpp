// The list viewer on a file of 1 GB (ten million lines of 100 bytes): the
// real LIST window, offscreen, from the call to its first paint, then End
// and the paint that shows the last line, with the process's peak memory.
// Against it, the same on a full index listing (5001 lines of 247 bytes)
// and on a file of one line.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageLogContext>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dlgpack/dlgpack.h"
#include "dlgpack/list_view.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t BIG_LINES = 10'000'000;  // of 100 bytes: 1 GB
constexpr int LINE_BYTES = 100;
constexpr int LISTING_LINES = 5001;
constexpr int LISTING_LINE_BYTES = 247;

// A text file of numbered lines, each lineBytes long with its LF, written
// for real (no holes) and deleted when the run ends.
class TextFile {
 public:
  TextFile(std::int64_t lines, int lineBytes) : lines_(lines) {
    std::string pattern = (fs::temp_directory_path() / "linkdex-list-bench-XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) std::abort();
    path_ = pattern;
    constexpr std::int64_t LINES_PER_CHUNK = 10'000;
    std::string chunk;
    for (std::int64_t first = 0; first < lines; first += LINES_PER_CHUNK) {
      chunk.clear();
      for (std::int64_t n = first; n < std::min(lines, first + LINES_PER_CHUNK); ++n) {
        chunk += lineText(n, lineBytes);
        chunk += '\n';
      }
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
        std::abort();
      }
    }
    ::fdatasync(fd);  // written back, so its pages can be dropped for a cold run
    ::close(fd);
  }
  ~TextFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  static std::string lineText(std::int64_t n, int lineBytes) {
    char head[32];
    std::snprintf(head, sizeof head, "%9lld ", static_cast<long long>(n + 1));
    std::string line = head;
    line.resize(static_cast<std::size_t>(lineBytes - 1), 'x');
    return line;
  }
  const std::string& path() const { return path_; }
  std::int64_t lines() const { return lines_; }

  // Drops the file's pages from the page cache: the next run reads the disk.
  void dropCache() const {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }

 private:
  std::string path_;
  std::int64_t lines_;
};

const TextFile& bigFile() {
  static const TextFile made(BIG_LINES, LINE_BYTES);
  return made;
}

const TextFile& listingFile() {
  static const TextFile made(LISTING_LINES, LISTING_LINE_BYTES);
  return made;
}

const TextFile& oneLineFile() {
  static const TextFile made(1, LINE_BYTES);
  return made;
}

// Notes when a paint of the list viewer's rows has been delivered, filters
// and all.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const bool result = QApplication::notify(receiver, event);
    if (event->type() == QEvent::Paint && receiver->parent() &&
        receiver->parent()->objectName() == QLatin1String(platform::names::LIST_VIEW)) {
      painted = Clock::now();
      ++paints;
    }
    return result;
  }
  Clock::time_point painted;
  int paints = 0;
};

TimingApplication& application() {
  static int argc = 1;
  static char name[] = "bench_list";
  static char* argv[] = {name, nullptr};
  static TimingApplication* app = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new TimingApplication(argc, argv);
  }();
  return *app;
}

long statusKib(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      long kib = 0;
      status >> kib;
      return kib;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

// Starts the peak resident size afresh from the present one.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// While LIST runs: waits for its first paint, presses End, waits for the
// paint that shows the last line, then closes the window.
class EndPresser {
 public:
  EndPresser(TimingApplication& app, const TextFile& file) : app_(app), file_(file) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(0);
  }
  bool ok = false;
  Clock::time_point firstPaint, endPressed, lastShown;

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != QLatin1String(platform::names::LIST)) return;
    auto* view = modal->findChild<ListView*>(platform::names::LIST_VIEW);
    if (!view || app_.paints == 0) return;
    if (!pressed_) {
      firstPaint = app_.painted;
      pressed_ = true;
      paintsBefore_ = app_.paints;
      endPressed = Clock::now();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
      QApplication::sendEvent(view, &press);
      return;
    }
    if (app_.paints == paintsBefore_) return;
    lastShown = app_.painted;
    const auto rows = view->shownRows();
    const std::string last = TextFile::lineText(file_.lines() - 1, 20).substr(0, 10);
    for (const auto& row : rows) ok = ok || row.rfind(last, 0) == 0;
    timer_.stop();
    modal->close();
  }
  TimingApplication& app_;
  const TextFile& file_;
  QTimer timer_;
  bool pressed_ = false;
  int paintsBefore_ = 0;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Arg 0: the 1 GB file from the page cache; 1: with its pages dropped
// first; 2: the full index listing; 3: a file of one line, the window's own
// cost.
void listOpenAndEnd(benchmark::State& state) {
  TimingApplication& app = application();
  const TextFile& file = state.range(0) == 3   ? oneLineFile()
                         : state.range(0) == 2 ? listingFile()
                                               : bigFile();
  const bool cold = state.range(0) == 1;
  platform::resetSeams();
  platform::seams().desktopWidth = 1024;
  platform::seams().desktopHeight = 768;

  double firstPaintMs = 0, lastLineMs = 0;
  const long before = statusKib("VmRSS:");
  resetPeakMemory();
  for (auto _ : state) {
    if (cold) file.dropCache();
    app.paints = 0;
    EndPresser presser(app, file);
    const Clock::time_point start = Clock::now();
    LIST(0, 0, 1024, 728, RGB(255, 255, 0), RGB(0, 0, 0), file.path(),
         static_cast<std::int32_t>(std::min<std::int64_t>(file.lines() + 1, INT32_MAX)));
    if (!presser.ok) {
      state.SkipWithError("the last line was not shown");
      break;
    }
    firstPaintMs += ms(presser.firstPaint - start);
    lastLineMs += ms(presser.lastShown - presser.endPressed);
    state.SetIterationTime(std::chrono::duration<double>(presser.lastShown - start).count());
    platform::clearTrace();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_paint_ms"] = firstPaintMs / n;
  state.counters["end_to_last_line_ms"] = lastLineMs / n;
  state.counters["rss_before_MiB"] = before / 1024.0;
  state.counters["peak_rss_MiB"] = statusKib("VmHWM:") / 1024.0;
  const char* const labels[] = {"1 GB, cached", "1 GB, not cached", "index listing, 1.2 MB",
                                "one line"};
  state.SetLabel(labels[state.range(0)]);
}

}  // namespace

BENCHMARK(listOpenAndEnd)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
