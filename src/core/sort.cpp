// The index's own quicksort: pivot by value from the middle, exchanges while
// the scans have not crossed. Equal entries end where this method puts them,
// so it is followed exactly rather than replaced by std::sort.
#include "core/sort.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace {

std::string_view keyOf(std::string_view entry, std::size_t start) {
  const std::size_t end = std::min(entry.size(), static_cast<std::size_t>(ENTRY_LENGTH));
  return start < end ? entry.substr(start, end - start) : std::string_view();
}

class Sorter {
 public:
  Sorter(std::vector<IndexEntry>& entries, int startCharacter, bool descending)
      : entries_(entries),
        start_(static_cast<std::size_t>(std::max(startCharacter, 1) - 1)),
        sign_(descending ? -1 : 1) {}

  void sort(std::int32_t low, std::int32_t high) {
    if (high <= low) return;
    if (high - low == 1) {
      if (compare(entries_[low], entries_[high]) > 0) std::swap(entries_[low], entries_[high]);
      return;
    }
    // The value, not the slot: exchanges may move the entry away. The inner
    // calls reuse the buffer, which this call no longer needs by then.
    pivot_.assign(entries_[(low + high) / 2]);
    std::int32_t i = low, j = high;
    do {
      while (compare(entries_[i], pivot_) < 0) ++i;
      while (compare(entries_[j], pivot_) > 0) --j;
      if (i <= j) {
        std::swap(entries_[i], entries_[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (low < j) sort(low, j);
    if (i < high) sort(i, high);
  }

 private:
  int compare(std::string_view a, std::string_view b) const {
    return sign_ * compareEntries(a, b, static_cast<int>(start_) + 1);
  }

  std::vector<IndexEntry>& entries_;
  std::size_t start_;
  int sign_;
  std::string pivot_;  // one buffer for every pivot, reused
};

}  // namespace

std::int32_t removeDeleted(std::vector<IndexEntry>& entries, std::int32_t count) {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (isDeleted(entries[i])) continue;
    if (kept != i) std::swap(entries[kept], entries[i]);  // buffers stay for reuse
    ++kept;
  }
  return kept;
}

int compareEntries(std::string_view a, std::string_view b, int startCharacter) {
  const auto start = static_cast<std::size_t>(std::max(startCharacter, 1) - 1);
  const std::string_view ka = keyOf(a, start), kb = keyOf(b, start);
  // memcmp compares as unsigned char, which is the rule.
  const std::size_t common = std::min(ka.size(), kb.size());
  const int r = common == 0 ? 0 : std::memcmp(ka.data(), kb.data(), common);
  if (r != 0) return r < 0 ? -1 : 1;
  if (ka.size() == kb.size()) return 0;
  return ka.size() < kb.size() ? -1 : 1;
}

void sortEntries(std::vector<IndexEntry>& entries, std::int32_t count, int startCharacter,
                 bool descending) {
  count = std::min(count, static_cast<std::int32_t>(entries.size()));
  if (count < 2) return;
  Sorter(entries, startCharacter, descending).sort(0, count - 1);
}
