// A file's identity from one descriptor: fstat for where and when, and the
// bytes hashed in blocks with pread so the reader's file offset is left alone.
#include "core/file_identity.h"

#include <sys/stat.h>
#include <xxhash.h>

#include <cerrno>
#include <memory>
#include <new>
#include <utility>

#include "core/file_error.h"
#include "core/file_reading.h"

namespace {

constexpr std::size_t BLOCK = 128 * 1024;

}  // namespace

// XXH64 rather than XXH3: inside the window program's reader XXH3 took
// several times as long as on its own (bench_reader), XXH64 did not.
ContentHash::ContentHash() : state_(XXH64_createState()) {
  if (state_ == nullptr) throw std::bad_alloc();
  XXH64_reset(static_cast<XXH64_state_t*>(state_), 0);
}

ContentHash::~ContentHash() { XXH64_freeState(static_cast<XXH64_state_t*>(state_)); }

void ContentHash::add(const char* bytes, std::size_t size) {
  XXH64_update(static_cast<XXH64_state_t*>(state_), bytes, size);
  bytes_ += static_cast<std::int64_t>(size);
}

std::uint64_t ContentHash::value() const {
  return XXH64_digest(static_cast<const XXH64_state_t*>(state_));
}

Result<FileIdentity> identityOfOpen(int fd, const std::string& path, ContentHash* hashed) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", path);
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::int64_t>(info.st_size);
  identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);

  ContentHash own;
  ContentHash& hash = hashed != nullptr ? *hashed : own;
  auto offset = static_cast<off_t>(hash.bytes());
  if (offset < identity.size) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(BLOCK);
    for (;;) {
      const Result<std::size_t> got = readAt(fd, buffer.get(), BLOCK, offset, path);
      if (!got) return got.error();
      if (got.value() == 0) break;
      hash.add(buffer.get(), got.value());
      offset += static_cast<off_t>(got.value());
    }
  }
  identity.hash = hash.value();
  return identity;
}

Result<std::optional<FileIdentity>> identityOfPath(const std::string& path) {
  ReadableFile source;
  if (const Status opened = openForReading(path, source); !opened) {
    if (opened.error().systemError == ENOENT) return std::optional<FileIdentity>();
    return opened.error();
  }
  Result<FileIdentity> identity = identityOfOpen(source.fd.get(), path);
  if (!identity) return identity.error();
  return std::optional<FileIdentity>(std::move(identity).value());
}
