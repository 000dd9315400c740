// Sort's own quicksort over a full index (5001 entries) against std::sort
// with the same comparison on the same entries, by Name and by Address.
// Each run sorts a fresh copy of the same shuffled entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/index_store.h"
#include "core/sort.h"

namespace {

constexpr int ENTRIES = MAX_ENTRIES + 1;

// Names and addresses as people type them: mixed case, many shared
// beginnings, some equal addresses.
const std::vector<IndexEntry>& shuffledEntries() {
  static const std::vector<IndexEntry> entries = [] {
    std::mt19937 random(20261222);
    std::vector<IndexEntry> made;
    made.reserve(ENTRIES);
    const char* const hosts[] = {"http://www.", "http://", "https://www.", "ftp://"};
    for (int i = 0; i < ENTRIES; ++i) {
      std::string name(1, static_cast<char>((random() % 2 ? 'A' : 'a') + random() % 26));
      name += "ite " + std::to_string(random() % 100000);
      const std::string address =
          hosts[random() % 4] + std::string("example") + std::to_string(random() % 2000) + ".org/";
      made.push_back(makeEntry(name, address, "bench"));
    }
    return made;
  }();
  return entries;
}

void sortWith(benchmark::State& state, bool ours) {
  const int start = state.range(0) != 0 ? SORT_BY_ADDRESS : SORT_BY_NAME;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<IndexEntry> entries = shuffledEntries();
    state.ResumeTiming();
    if (ours) {
      sortEntries(entries, ENTRIES, start, false);
    } else {
      std::sort(entries.begin(), entries.end(), [start](const IndexEntry& a, const IndexEntry& b) {
        return compareEntries(a, b, start) < 0;
      });
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * ENTRIES);
  state.SetLabel(start == SORT_BY_NAME ? "by Name" : "by Address");
}

void sortEntriesQuicksort(benchmark::State& state) { sortWith(state, true); }
void sortEntriesStdSort(benchmark::State& state) { sortWith(state, false); }

}  // namespace

BENCHMARK(sortEntriesQuicksort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(sortEntriesStdSort)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
