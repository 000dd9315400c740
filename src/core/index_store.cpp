// The single store of both indexes and the few operations every command
// shares on it.
#include "core/index_store.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/match.h"
#include "core/resets.h"

// The accessors below hand out references into this one object, so a change made through them is a
// change to the store itself.
IndexStore store;

namespace {

// The view points into e, so it lasts only as long as e stays unchanged. The start check comes
// first because substr throws when start lies past the end.
std::string_view field(const IndexEntry& e, std::size_t start, std::size_t width) {
  const std::string_view all(e);
  if (start >= all.size()) return {};
  return all.substr(start, width);
}

// Writes text over entry from start, never past its end.
void overwrite(IndexEntry& entry, std::size_t start, std::string_view text) {
  // start must not exceed the entry's size, or this unsigned subtraction wraps. Replacing as many
  // bytes as are written keeps the entry's length unchanged.
  const std::size_t room = entry.size() - start;
  entry.replace(start, std::min(text.size(), room), text.substr(0, room));
}

// The constant exists for its initialiser, which registers the reset at program start. After a
// reset the capacity is 0 and the arrays have no slots until initStore runs.
const bool storeResetRegistered = registerReset([] { store = IndexStore{}; });

}  // namespace

// With 2000000 bytes free, half is 1000000, which holds 4166 entries; less one and cut to whole
// thousands that is 4000, so each index gets 2000.
std::int32_t capacityFor(std::int32_t freeBytes) {
  // Two arrays of 240-byte entries share half the free memory, counted in
  // whole thousands. C++ division truncates toward zero, as the count needs.
  const std::int32_t half = freeBytes / 2;
  const std::int32_t perEntry = half / ENTRY_LENGTH;
  // Taking one off first means an exact 4000 counts as 3000. Fewer than 1001 entries give 0.
  const std::int32_t entries = ((perEntry - 1) / 1000 * 1000) / 2;
  // A negative measure ends as capacity 0.
  return std::clamp(entries, std::int32_t{0}, MAX_ENTRIES);
}

void initStore(std::int32_t freeBytes) {
  store = IndexStore{};
  // Must be set before the three emptySlots calls, which size their arrays from it.
  store.maxEntries = capacityFor(freeBytes);
  store.webEntries = emptySlots();
  store.emailEntries = emptySlots();
  store.workEntries = emptySlots();
}

// currentFileName is a copy made here: a later change through fileNameOf does not reach it until
// the kind is selected again.
void selectKind(IndexKind kind) {
  store.currentKind = kind;
  store.currentFileName = fileNameOf(kind);
}

std::vector<IndexEntry>& entriesOf(IndexKind kind) {
  return kind == IndexKind::Web ? store.webEntries : store.emailEntries;
}

std::int32_t& countOf(IndexKind kind) {
  return kind == IndexKind::Web ? store.webCount : store.emailCount;
}

std::string& fileNameOf(IndexKind kind) {
  return kind == IndexKind::Web ? store.webFileName : store.emailFileName;
}

bool& modifiedOf(IndexKind kind) {
  return kind == IndexKind::Web ? store.webModified : store.emailModified;
}

double& fileSizeOf(IndexKind kind) {
  return kind == IndexKind::Web ? store.webFileSize : store.emailFileSize;
}

IndexEntry makeEntry(std::string_view name, std::string_view address, std::string_view what) {
  // The blanks are the padding: a text shorter than its field leaves the rest of them standing.
  IndexEntry entry(ENTRY_LENGTH, ' ');
  overwrite(entry, 0, name);
  overwrite(entry, NAME_WIDTH, address);
  overwrite(entry, NAME_WIDTH + ADDRESS_WIDTH, what);
  return entry;
}

std::string_view entryName(const IndexEntry& e) { return field(e, 0, NAME_WIDTH); }

std::string_view entryAddress(const IndexEntry& e) { return field(e, NAME_WIDTH, ADDRESS_WIDTH); }

std::string_view entryWhat(const IndexEntry& e) {
  return field(e, NAME_WIDTH + ADDRESS_WIDTH, WHAT_WIDTH);
}

// The mark takes the place of the name's first byte. The cast matters where char is signed, since
// byte 251 would then compare as -5.
bool isDeleted(const IndexEntry& e) {
  return !e.empty() && static_cast<unsigned char>(e.front()) == DELETED_MARK;
}

std::vector<IndexEntry> emptySlots() {
  return std::vector<IndexEntry>(static_cast<std::size_t>(std::max(store.maxEntries, 0)) + 1);
}

void renewSlots(std::vector<IndexEntry>& slots, std::size_t from) {
  slots.resize(static_cast<std::size_t>(std::max(store.maxEntries, 0)) + 1);
  for (std::size_t i = from; i < slots.size(); ++i) slots[i].clear();
}

bool appendEntry(IndexKind kind, const IndexEntry& e) {
  std::vector<IndexEntry>& entries = entriesOf(kind);
  std::int32_t& count = countOf(kind);
  // The sign is tested before the cast, which would turn a negative count into a huge index. A
  // count equal to maxEntries still fits, because the array has one slot more. The size test
  // refuses appends to an array that has no slots yet.
  if (count < 0 || count > store.maxEntries || static_cast<std::size_t>(count) >= entries.size()) {
    return false;
  }
  entries[static_cast<std::size_t>(count)] = e;
  ++count;
  modifiedOf(kind) = true;
  return true;
}

// During the borrowing the kind's own array holds blank slots while its count stays as it was.
// There is one working array, so a second borrow before the return would discard the entries
// already in it.
void borrowEntries(IndexKind kind) {
  store.workEntries = emptySlots();
  std::swap(store.workEntries, entriesOf(kind));
  store.workCount = countOf(kind);
}

// Must be given the kind that was borrowed. Only the array goes back: a changed workCount is not
// copied to the kind's count.
void returnEntries(IndexKind kind) { std::swap(store.workEntries, entriesOf(kind)); }

// The modified flag and the file size keep their values.
void clearIndex(IndexKind kind) {
  countOf(kind) = 0;
  fileNameOf(kind).clear();
  renewSlots(entriesOf(kind));
}

const KindWords& kindWords(IndexKind kind) {
  // Static, so that the returned reference stays valid after the call.
  static constexpr KindWords WEB{"WEB", "Web", "WEB sites", " [Web Sites]"};
  static constexpr KindWords EMAIL{"E-MAIL", "E-Mail", "E-MAIL Addresses", " [E-Mail Addresses]"};
  return kind == IndexKind::Web ? WEB : EMAIL;
}

const KindWords& currentKindWords() { return kindWords(store.currentKind); }
