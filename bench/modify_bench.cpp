// Modify's walk and Find over a full index (5001 entries), the real commands
// run inside the real program on the offscreen platform: with a key that
// matches nothing (no entry dialog, no list viewer), and Modify once with "*"
// and every entry answered No by a scripted user. Against them, the match
// rule alone over the same entries, and a bare scan of the same 5001 x 240
// bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/index_store.h"
#include "core/match.h"
#include "entries/entry_dialog.h"
#include "entries/find.h"
#include "entries/modify.h"
#include "entries/prompts.h"
#include "in_process.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "shell/startup.h"
#include "state/app_state.h"

namespace {

namespace fs = std::filesystem;

constexpr int RECORDS = MAX_ENTRIES + 1;
constexpr int DONE = 1000;  // exit code of a run ended by the benchmark
const char* const NO_MATCH = "no such name";

IndexEntry benchEntry(int i) {
  const std::string n = std::to_string(i);
  return makeEntry("Entry " + n, "http://www.example.org/" + n, "bench record " + n);
}

// A start folder holding a full web.idx.
class StartFolder {
 public:
  StartFolder() {
    std::string pattern = (fs::temp_directory_path() / "bench_modify_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    std::ofstream out(dir_ / "web.idx", std::ios::binary);
    for (int i = 0; i < RECORDS; ++i) out << benchEntry(i) << "\r\n";
  }
  ~StartFolder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

const StartFolder& folder() {
  static const StartFolder made;
  return made;
}

// Types the key into the search prompt as soon as it is up and accepts it,
// from the prompt's own event loop.
class PromptAnswerer {
 public:
  explicit PromptAnswerer(QString key) : key_(std::move(key)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }

 private:
  void poll() {
    auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!prompt || !prompt->isVisible() ||
        prompt->objectName() != QLatin1String(platform::names::INPUT_STRING)) {
      return;
    }
    auto* field = prompt->findChild<QLineEdit*>(QLatin1String(platform::names::INPUT_FIELD));
    if (!field) return;
    timer_.stop();
    field->setText(key_);
    prompt->accept();
  }
  QString key_;
  QTimer timer_;
};

// At the main loop's first wait, runs the benchmark's loop; at every entry
// dialog's wait, answers No as its button would.
class WalkUser : public platform::User {
 public:
  explicit WalkUser(std::function<void()> atMainLoop) : atMainLoop_(std::move(atMainLoop)) {}
  void waiting(std::string_view) override {
    if (HWND dialog = entryDialog()) {
      PostMessage(dialog, WM_COMMAND, IDNO, reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDNO)));
      return;
    }
    if (!ran_) {
      ran_ = true;
      atMainLoop_();
    }
    throw platform::ProgramExit{DONE};
  }

 private:
  std::function<void()> atMainLoop_;
  bool ran_ = false;
};

// Runs the program with a full Web index and hands the started program to
// body, then ends it.
void inProgram(benchmark::State& state, const std::function<void()>& body) {
  bench::ensureApplication();
  const fs::path previous = fs::current_path();
  fs::current_path(folder().dir());
  bench::setSeams();
  WalkUser user(body);
  platform::setUser(&user);
  bench::AboutAnswerer about;
  if (platform::runProgram(linkdexMain) != DONE || store.webCount != RECORDS) {
    state.SkipWithError("the program did not reach its main loop with the full index");
  }
  platform::setUser(nullptr);
  platform::resetSeams();
  fs::current_path(previous);
}

// The whole command: the prompt answered with the key, the walk with its
// per-entry progress text, the entry dialogs, the result message.
void modifyWalk(benchmark::State& state, const char* key, std::int32_t expectedMatches) {
  inProgram(state, [&] {
    for (auto _ : state) {
      PromptAnswerer answer{QString::fromLatin1(key)};
      app.commandName = "Modify";
      modifyEntries(SearchField::Name);
      platform::clearTrace();  // the trace would otherwise grow with every run
    }
  });
  state.counters["entries"] = RECORDS;
  state.counters["dialogs"] = expectedMatches;
}

void modifyNoMatch(benchmark::State& state) { modifyWalk(state, NO_MATCH, 0); }

// Find's whole command with a key that matches nothing: the prompt, the walk
// with its progress text per entry, the "No matches found!" message.
void findNoMatch(benchmark::State& state) {
  inProgram(state, [&] {
    for (auto _ : state) {
      PromptAnswerer answer{QString::fromLatin1(NO_MATCH)};
      app.commandName = "Find";
      findEntries(SearchField::Name);
      platform::clearTrace();
    }
  });
  state.counters["entries"] = RECORDS;
}
void modifyAllAnsweredNo(benchmark::State& state) { modifyWalk(state, "*", RECORDS); }

// The search prompt alone, the fixed part of both walks.
void searchPromptOnly(benchmark::State& state) {
  inProgram(state, [&] {
    for (auto _ : state) {
      PromptAnswerer answer{QString::fromLatin1(NO_MATCH)};
      app.commandName = "Modify";
      benchmark::DoNotOptimize(promptSearchText(SearchField::Name));
    }
  });
}

const std::vector<IndexEntry>& entries() {
  static const std::vector<IndexEntry> made = [] {
    std::vector<IndexEntry> out;
    for (int i = 0; i < RECORDS; ++i) out.push_back(benchEntry(i));
    return out;
  }();
  return made;
}

// The match rule over the same entries with no screen at all.
void matchRuleOnly(benchmark::State& state) {
  const std::string key = foldText(NO_MATCH);
  for (auto _ : state) {
    int found = 0;
    for (const IndexEntry& e : entries()) found += entryMatches(e, SearchField::Name, key);
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * RECORDS * ENTRY_LENGTH);
}

// The floor: every byte of the 5001 records looked at once for the key.
void bareByteScan(benchmark::State& state) {
  const std::string_view key = NO_MATCH;
  for (auto _ : state) {
    int found = 0;
    for (const IndexEntry& e : entries())
      found += std::string_view(e).find(key) != std::string_view::npos;
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * RECORDS * ENTRY_LENGTH);
}

}  // namespace

BENCHMARK(modifyNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(findNoMatch)->Unit(benchmark::kMillisecond);
BENCHMARK(modifyAllAnsweredNo)->Unit(benchmark::kMillisecond);
BENCHMARK(searchPromptOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(matchRuleOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareByteScan)->Unit(benchmark::kMicrosecond);
