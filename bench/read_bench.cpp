// Reading a full index (5001 records) by the IDX rules, against the bare
// cost of reading the same bytes from the file. The program reads into slots
// that keep their room from read to read (readIdx); with fresh slots every
// time (readIdxFreshSlots) most of the time goes on 5001 strings on fresh
// heap pages, which glibc hands back between runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bare_read.h"
#include "core/idx_format.h"
#include "core/index_store.h"

namespace {

constexpr int RECORDS = MAX_ENTRIES + 1;

// One file per line end, made once and removed when the program ends.
class IndexFiles {
 public:
  IndexFiles() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_read_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    make("lf.idx", "\n");
    make("crlf.idx", "\r\n");
  }
  ~IndexFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  std::string path(bool crlf) const { return (dir_ / (crlf ? "crlf.idx" : "lf.idx")).string(); }

 private:
  void make(const char* name, const char* lineEnd) {
    std::ofstream out(dir_ / name, std::ios::binary);
    for (int i = 0; i < RECORDS; ++i) {
      const std::string n = "Entry " + std::to_string(i);
      out << makeEntry(n, "http://example.org/" + std::to_string(i), "bench") << lineEnd;
    }
  }
  std::filesystem::path dir_;
};

const IndexFiles& files() {
  static const IndexFiles made;
  return made;
}

void readIdx(benchmark::State& state) {
  const std::string path = files().path(state.range(0) != 0);
  std::vector<std::string> slots(RECORDS);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const Result<IdxRead> read = readIdxInto(path, RECORDS, slots);
    if (!read) {
      state.SkipWithError("cannot read");
      break;
    }
    const IdxRead& got = read.value();
    if (got.count != RECORDS || got.firstBad != -1) state.SkipWithError("wrong line count");
    bytes += got.fileSize;
    benchmark::DoNotOptimize(slots.data());
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(state.range(0) != 0 ? "CR LF" : "LF");
}

void readIdxFreshSlots(benchmark::State& state) {
  const std::string path = files().path(state.range(0) != 0);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    Result<IdxLines> read = readIdxLines(path, RECORDS);
    if (!read) {
      state.SkipWithError("cannot read");
      break;
    }
    IdxLines got = std::move(read).value();
    if (got.lines.size() != RECORDS) state.SkipWithError("wrong line count");
    bytes += got.fileSize;
    benchmark::DoNotOptimize(got);
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(state.range(0) != 0 ? "CR LF" : "LF");
}

void readBytes(benchmark::State& state) {
  benchBareRead(state, files().path(state.range(0) != 0));
  state.SetLabel(state.range(0) != 0 ? "CR LF" : "LF");
}

// The floor for the reader's result: the same bytes read, and one string
// made for every record, with no rule checked.
void readBytesAndMakeStrings(benchmark::State& state) {
  const std::string path = files().path(state.range(0) != 0);
  const std::size_t lineLength = state.range(0) != 0 ? 242 : 241;
  const std::string all = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::int64_t got = readBareBytes(path);
    if (got < 0) {
      state.SkipWithError("cannot open");
      return;
    }
    bytes += got;
    std::vector<std::string> lines;
    lines.reserve(RECORDS);
    for (std::size_t at = 0; at + lineLength <= all.size(); at += lineLength) {
      lines.emplace_back(all, at, ENTRY_LENGTH);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(state.range(0) != 0 ? "CR LF" : "LF");
}

}  // namespace

BENCHMARK(readIdx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(readIdxFreshSlots)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(readBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(readBytesAndMakeStrings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
