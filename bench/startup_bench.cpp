// Start-up to the main window with two full indexes in the start folder: the
// real program run in-process, offscreen, with the About box answered at once
// and the run ended at the main loop's first wait for input. Against it, the
// bare cost of reading the same two files' bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "bare_read.h"
#include "core/index_store.h"
#include "in_process.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/testing.h"
#include "shell/startup.h"
#include "state/app_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int RECORDS = MAX_ENTRIES + 1;
constexpr int FIRST_WAIT = 1000;  // exit code of a run ended at the first wait

// A start folder; when full, web.idx with CR LF line ends and email.idx with
// LF alone, each a full index.
class StartFolder {
 public:
  explicit StartFolder(bool full) {
    std::string pattern = (fs::temp_directory_path() / "bench_startup_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    if (!full) return;
    make("web.idx", "\r\n", "http://www.example.org/");
    make("email.idx", "\n", "someone@example.org #");
  }
  ~StartFolder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& dir() const { return dir_; }

 private:
  void make(const char* name, const char* lineEnd, const std::string& address) {
    std::ofstream out(dir_ / name, std::ios::binary);
    for (int i = 0; i < RECORDS; ++i) {
      const std::string n = std::to_string(i);
      out << makeEntry("Entry " + n, address + n, "bench record " + n) << lineEnd;
    }
  }
  fs::path dir_;
};

const StartFolder& fullFolder() {
  static const StartFolder made(true);
  return made;
}

const StartFolder& emptyFolder() {
  static const StartFolder made(false);
  return made;
}

// Ends the run the first time the program waits for input.
class StopAtFirstWait : public platform::User {
 public:
  void waiting(std::string_view) override { throw platform::ProgramExit{FIRST_WAIT}; }
};

// Arg 1: the two full indexes. Arg 0: an empty start folder, so the About
// box and the window alone.
void startUp(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const int expected = full ? RECORDS : 0;
  bench::ensureApplication();
  const fs::path previous = fs::current_path();
  fs::current_path((full ? fullFolder() : emptyFolder()).dir());
  bench::setSeams();
  StopAtFirstWait user;
  platform::setUser(&user);

  for (auto _ : state) {
    bench::AboutAnswerer about;
    const int code = platform::runProgram(linkdexMain);
    if (code != FIRST_WAIT || !about.answered()) {
      state.SkipWithError("the program did not reach its main loop with the About box answered");
      break;
    }
    if (store.webCount != expected || store.emailCount != expected) {
      state.SkipWithError("an index was not read whole");
      break;
    }
    platform::clearTrace();  // the trace would otherwise grow with every run
  }

  platform::setUser(nullptr);
  platform::resetSeams();
  fs::current_path(previous);
  state.SetLabel(full ? "two full indexes" : "no index files");
}

// The floor: both files' bytes read into a buffer, nothing else.
void readBothFiles(benchmark::State& state) {
  const std::string paths[] = {(fullFolder().dir() / "web.idx").string(),
                               (fullFolder().dir() / "email.idx").string()};
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      const std::int64_t got = readBareBytes(path);
      if (got < 0) {
        state.SkipWithError("cannot open an index file");
        return;
      }
      bytes += got;
    }
  }
  state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(startUp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(readBothFiles)->Unit(benchmark::kMicrosecond);
