// The floor every reading benchmark is measured against: a file's bytes read
// into a fixed buffer, nothing else.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// Returns the bytes read, or -1 when the file cannot be opened.
inline std::int64_t readBareBytes(const std::string& path) {
  constexpr std::size_t BUFFER_SIZE = 64 * 1024;
  static char buffer[BUFFER_SIZE];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::int64_t bytes = 0;
  ssize_t got;
  while ((got = ::read(fd, buffer, BUFFER_SIZE)) > 0) {
    bytes += got;
    benchmark::DoNotOptimize(buffer);
  }
  ::close(fd);
  return bytes;
}

// The floor as a benchmark body: path read bare on every iteration.
inline void benchBareRead(benchmark::State& state, const std::string& path) {
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::int64_t got = readBareBytes(path);
    if (got < 0) {
      state.SkipWithError("cannot open");
      return;
    }
    bytes += got;
  }
  state.SetBytesProcessed(bytes);
}
