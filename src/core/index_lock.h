// Keeps our programs from losing each other's changes to one index: each
// read-change-write holds an advisory lock from its read to its rename. The
// lock is taken on a hidden file beside the index, ".NAME.lock", since the
// atomic rename gives the index itself a new inode (and would drop a lock
// held on it).
#pragma once

#include <chrono>
#include <string>

#include "core/result.h"

// Holds the lock until it goes (or release()).
class IndexLock {
 public:
  IndexLock() = default;
  explicit IndexLock(int fd) : fd_(fd) {}
  IndexLock(IndexLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  IndexLock& operator=(IndexLock&& other) noexcept;
  IndexLock(const IndexLock&) = delete;
  IndexLock& operator=(const IndexLock&) = delete;
  ~IndexLock() { release(); }

  void release();
  // False where the folder can take no lock file and the index is not
  // there to lock itself: nothing could be written there by anyone anyway.
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file of the index at path: beside the file its symbolic links
// lead to, so every name of one index shares one lock.
std::string indexLockPath(const std::string& indexPath);

// Takes the lock of the index at path, waiting up to wait while another of
// our programs holds it. Busy (with the lock file in what) when the wait
// runs out; CannotOpen when the lock file cannot be made for a reason other
// than a folder that may not be written (there the index itself is locked,
// or nothing when it is missing).
Result<IndexLock> lockIndex(const std::string& indexPath, std::chrono::milliseconds wait);

// The wait our programs use before they give up: five seconds.
constexpr std::chrono::milliseconds INDEX_LOCK_WAIT{5000};
