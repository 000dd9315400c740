// What a program read of a file, so that before it writes the file back it
// can tell whether another program has changed it since: the file's device
// and inode (a replacement gives a new one), its size and modification time,
// and a hash of its bytes (a change in place that keeps size and time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  std::uint64_t hash = 0;  // of every byte, as the descriptor read them

  bool operator==(const FileIdentity&) const = default;
};

// The hash of a file's bytes taken as a reader reads them, block by block,
// so that the identity of what it read costs no second pass over the file.
class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  void add(const char* bytes, std::size_t size);
  std::int64_t bytes() const { return bytes_; }  // how many were added
  std::uint64_t value() const;

 private:
  void* state_;
  std::int64_t bytes_ = 0;
};

// The identity of the file open on fd, read through fd alone with pread, so
// that it is the same version a reader of fd saw. With hashed, the bytes from
// the file's start that it holds are not read again. CannotRead naming path.
Result<FileIdentity> identityOfOpen(int fd, const std::string& path, ContentHash* hashed = nullptr);
// The identity of the file at path now; nothing when there is no file there
// (a link that leads nowhere counts as none). CannotOpen, CannotRead.
Result<std::optional<FileIdentity>> identityOfPath(const std::string& path);
