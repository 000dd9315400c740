// Write's disk work on a full index (5001 entries): the CR LF lines made,
// put in place atomically (temporary file, flush, rename, folder flush) and
// read back by the IDX rules into the slots, against writing the same bytes
// with one plain write and fsync. The folder is on the machine's disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/idx_format.h"
#include "core/index_store.h"
#include "core/listing.h"

namespace {

namespace fs = std::filesystem;

constexpr int RECORDS = MAX_ENTRIES + 1;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "bench_write_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

 private:
  fs::path dir_;
};

const Folder& folder() {
  static const Folder made;
  return made;
}

const std::vector<IndexEntry>& entries() {
  static const std::vector<IndexEntry> made = [] {
    std::vector<IndexEntry> out;
    for (int i = 0; i < RECORDS; ++i) {
      const std::string n = std::to_string(i);
      out.push_back(makeEntry("Entry " + n, "http://www.example.org/" + n, "bench " + n));
    }
    return out;
  }();
  return made;
}

// What Write does once the file is chosen: the bytes, the atomic replace
// (with the backup when asked), the read-back into kept slots.
void writeAndReadBack(benchmark::State& state) {
  const bool backup = state.range(0) != 0;
  const std::string target = folder().path("web.idx");
  const std::string backupName = backup ? folder().path("web.bak") : std::string();
  std::vector<std::string> slots(RECORDS + 1);
  for (auto _ : state) {
    if (!replaceFile(target, crLfLines(entries(), RECORDS), backupName)) {
      state.SkipWithError("cannot write");
      break;
    }
    const Result<IdxRead> read = readIdxInto(target, RECORDS + 1, slots);
    if (!read || read.value().count != RECORDS) state.SkipWithError("the read-back lost records");
  }
  state.SetBytesProcessed(state.iterations() * RECORDS * (ENTRY_LENGTH + 2));
}

// The floor: the same bytes, one write and one fsync over the old file.
void plainWriteAndFsync(benchmark::State& state) {
  const std::string target = folder().path("plain.idx");
  const std::string bytes = crLfLines(entries(), RECORDS);
  for (auto _ : state) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0) {
      state.SkipWithError("the plain write failed");
    }
    if (fd >= 0) ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

BENCHMARK(writeAndReadBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(plainWriteAndFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
