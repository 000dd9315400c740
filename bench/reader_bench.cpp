// readIndexFile as the program runs it: a full index (5001 records) read,
// checked with the METER window shown on the offscreen platform, and swapped
// into the Web index, one read after another as Read and Write's read-back
// do. Against it, the bare cost of reading the same bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageLogContext>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bare_read.h"
#include "core/index_store.h"
#include "core/version.h"
#include "dlgpack/dlgpack.h"
#include "platform/app.h"
#include "platform/testing.h"
#include "screen/colors.h"
#include "state/app_state.h"
#include "store/idx_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int RECORDS = MAX_ENTRIES + 1;

class IndexFile {
 public:
  IndexFile() {
    std::string pattern = (fs::temp_directory_path() / "bench_reader_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    std::ofstream out(path(), std::ios::binary);
    for (int i = 0; i < RECORDS; ++i) {
      const std::string n = std::to_string(i);
      out << makeEntry("Entry " + n, "http://www.example.org/" + n, "bench record " + n) << "\r\n";
    }
  }
  ~IndexFile() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path() const { return (dir_ / "web.idx").string(); }

 private:
  fs::path dir_;
};

const IndexFile& indexFile() {
  static const IndexFile made;
  return made;
}

void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QStringLiteral("This plugin does not support"))) {
    return;
  }
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

void ensureApplication() {
  qInstallMessageHandler(quietOffscreenNotes);
  static int argc = 1;
  static char name[] = "bench_reader";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::startApplication(argc, argv);
}

// The state start-up leaves before its reads: a 1024x768 desktop, the meter
// placed as start-up places it, a full capacity, no main window yet.
void prepareProgram() {
  platform::resetSeams();
  platform::seams().instantClock = true;
  platform::seams().silent = true;
  app = AppState{};
  app.title = std::string("LinkDex v") + LINKDEX_VERSION;
  app.screenWidth = 1024;
  app.screenHeight = 768;
  app.windowWidth = 1024;
  app.windowHeight = 614;
  app.meterWidth = static_cast<std::int16_t>(app.windowWidth - 20);
  app.meterHeight = 24;
  app.meterLeft = 10;
  initStore(16 * 1024 * 1024);
}

void readIndexFileWithMeter(benchmark::State& state) {
  ensureApplication();
  prepareProgram();
  const std::string path = indexFile().path();
  store.webFileName = path;
  for (auto _ : state) {
    store.currentFileName = path;
    readIndexFile();
    if (store.webCount != RECORDS) {
      state.SkipWithError("the index was not read whole");
      break;
    }
    platform::clearTrace();  // the trace would otherwise grow with every run
  }
  platform::resetSeams();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
}

// The meter alone, called as readIndexFile calls it over a full index: at
// 0 %, once per record, then at 100 %.
void meterOverAFullIndex(benchmark::State& state) {
  ensureApplication();
  prepareProgram();
  const std::string text = "Reading/Verifying ... WEB.IDX";
  for (auto _ : state) {
    const auto meter = [&](int percent) {
      METER(app.meterLeft, 84, app.meterWidth, app.meterHeight, CLR_DARK_RED, CLR_LIGHT_GREY,
            CLR_BLUE, static_cast<std::int16_t>(percent), text.c_str());
    };
    meter(0);
    for (int i = 0; i < RECORDS; ++i) meter(i * 100 / RECORDS);
    meter(100);
    platform::clearTrace();
  }
  platform::resetSeams();
}

void readBareFile(benchmark::State& state) { benchBareRead(state, indexFile().path()); }

}  // namespace

BENCHMARK(readIndexFileWithMeter)->Unit(benchmark::kMicrosecond);
BENCHMARK(meterOverAFullIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(readBareFile)->Unit(benchmark::kMicrosecond);
