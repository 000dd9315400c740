// The system calls the file writers share, with a fault seam in front of
// them so tests can make a write, a flush or a rename fail at any point.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"

// Each fail* number makes that call of its kind fail, counting from 1 since
// the last reset; 0 never. The counters say how many calls were made.
struct FileFaults {
  int failWrite = 0;           // the write fails with ENOSPC
  int interruptWrite = 0;      // the write fails with EINTR, and is tried again
  std::size_t writeLimit = 0;  // most bytes one write takes (short writes); 0: all
  int failFsync = 0;           // the flush of a written file fails with EIO
  int failFolderFsync = 0;     // the flush of a folder's names fails with EIO
  int failRename = 0;          // the rename fails with EIO
  int renameFailures = 1;      // how many renames fail from that one on
  int failLink = 0;            // the hard link fails with EPERM, as where none can be made
  bool noLinks = false;        // every hard link fails so, as on a file system without them
  // Called after every write that put bytes in a file, with the total so far.
  std::function<void(std::size_t written)> afterWrite;
  // Called before every flush, hard link, rename and removal, with its kind.
  std::function<void(const char* call)> beforeCall;
  int writes = 0, fsyncs = 0, folderFsyncs = 0, renames = 0, links = 0;
};
FileFaults& fileFaults();
void resetFileFaults();

// Closes the descriptor it holds when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();
  // Takes fd, closing the one held before.
  void reset(int fd);
  int get() const { return fd_; }
  // Closes now; the result of close(), 0 when nothing was open.
  int close();

 private:
  int fd_;
};

// Writes all of bytes, going on after short and interrupted writes; a
// CannotWrite error naming path.
Status writeAll(int fd, std::string_view bytes, const std::string& path);
// fsync, rename, a second (hard) name and removal through the seam; the
// results of the system calls.
int flushFile(int fd);
int flushFolderNames(int folderFd);  // its kind for beforeCall: "fsync folder"
int renamePath(const std::string& from, const std::string& to);
int linkPath(const std::string& from, const std::string& to);
int removePath(const std::string& path);
