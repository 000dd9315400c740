// Opening a file for reading and reading it through interrupted calls, as the
// IDX reader and the text line count both do.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/file_io.h"
#include "core/result.h"

// An open file that is a regular file, with its size.
struct ReadableFile {
  FileDescriptor fd;
  std::int64_t size = 0;
};

// Opens path without blocking (a FIFO cannot hang the open) and refuses a
// folder or anything but a regular file: CannotOpen.
Status openForReading(const std::string& path, ReadableFile& source);
// The bytes of one read(2) or pread(2) of at most size bytes, tried again
// when interrupted; 0 at the end. CannotRead naming path.
Result<std::size_t> readSome(int fd, char* buffer, std::size_t size, const std::string& path);
Result<std::size_t> readAt(int fd, char* buffer, std::size_t size, off_t offset,
                           const std::string& path);
