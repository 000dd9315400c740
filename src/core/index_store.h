// The two in-memory indexes, the working array commands borrow into, their
// counts, capacity, file names and modified flags, and the words that name
// each kind. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class IndexKind { Web, Email };

// One record: exactly ENTRY_LENGTH bytes in the ANSI code page once made;
// an empty slot holds the empty string.
using IndexEntry = std::string;

constexpr int ENTRY_LENGTH = 240;
constexpr int NAME_WIDTH = 60;
constexpr int ADDRESS_WIDTH = 60;
constexpr int WHAT_WIDTH = 120;
constexpr unsigned char DELETED_MARK = 251;
constexpr std::int32_t MAX_ENTRIES = 5000;

struct IndexStore {
  std::vector<IndexEntry> webEntries, emailEntries, workEntries;
  std::int32_t webCount = 0, emailCount = 0, workCount = 0;
  std::int32_t maxEntries = 0;
  IndexKind currentKind = IndexKind::Web;
  bool webModified = false, emailModified = false;
  std::string webFileName, emailFileName, currentFileName;  // UTF-8 paths
  double webFileSize = 0, emailFileSize = 0, lastFileSize = 0;
};

extern IndexStore store;

// The words texts use for a kind, in the forms the program shows them.
struct KindWords {
  std::string_view capitals;   // "WEB" / "E-MAIL"
  std::string_view word;       // "Web" / "E-Mail"
  std::string_view plural;     // "WEB sites" / "E-MAIL Addresses"
  std::string_view bracketed;  // " [Web Sites]" / " [E-Mail Addresses]"
};
const KindWords& kindWords(IndexKind kind);
// The words of store.currentKind.
const KindWords& currentKindWords();

// Capacity from the free memory in bytes (signed 32-bit, as measured).
std::int32_t capacityFor(std::int32_t freeBytes);
// Resets the store and sizes it for freeBytes of free memory.
void initStore(std::int32_t freeBytes);

void selectKind(IndexKind kind);
std::vector<IndexEntry>& entriesOf(IndexKind kind);
std::int32_t& countOf(IndexKind kind);
std::string& fileNameOf(IndexKind kind);
bool& modifiedOf(IndexKind kind);
double& fileSizeOf(IndexKind kind);

IndexEntry makeEntry(std::string_view name, std::string_view address, std::string_view what);
// The fields of a made entry, untrimmed; shorter (or empty) when e is.
std::string_view entryName(const IndexEntry& e);
std::string_view entryAddress(const IndexEntry& e);
std::string_view entryWhat(const IndexEntry& e);
bool isDeleted(const IndexEntry& e);

// A fresh array of maxEntries + 1 empty slots.
std::vector<IndexEntry> emptySlots();
// Makes slots maxEntries + 1 slots in place and empties those from slot
// from on, each keeping the room it had, so that a read fills them without
// asking for memory.
void renewSlots(std::vector<IndexEntry>& slots, std::size_t from = 0);
// Puts e in the kind's next free slot and marks the index modified; false,
// and nothing changed, when every slot is already in use.
bool appendEntry(IndexKind kind, const IndexEntry& e);
void borrowEntries(IndexKind kind);
void returnEntries(IndexKind kind);
// Borrows the kind's entries for a scope and returns them when it ends, also
// when a failure leaves it: a stopped command never leaves an index empty.
class BorrowedEntries {
 public:
  explicit BorrowedEntries(IndexKind kind) : kind_(kind) { borrowEntries(kind); }
  ~BorrowedEntries() { returnEntries(kind_); }
  BorrowedEntries(const BorrowedEntries&) = delete;
  BorrowedEntries& operator=(const BorrowedEntries&) = delete;

 private:
  IndexKind kind_;
};
void clearIndex(IndexKind kind);
