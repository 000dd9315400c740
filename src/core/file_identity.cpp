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

Result<FileIdentity> identityOfOpen(int fd, const std::string& path) {
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return fileErrorFromErrno(ErrorKind::CannotRead, "Cannot read", path);
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::int64_t>(info.st_size);
  identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);

  const std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(),
                                                                       &XXH3_freeState);
  if (!state) throw std::bad_alloc();
  XXH3_64bits_reset(state.get());
  const auto buffer = std::make_unique<char[]>(BLOCK);
  off_t offset = 0;
  for (;;) {
    const Result<std::size_t> got = readAt(fd, buffer.get(), BLOCK, offset, path);
    if (!got) return got.error();
    if (got.value() == 0) break;
    XXH3_64bits_update(state.get(), buffer.get(), got.value());
    offset += static_cast<off_t>(got.value());
  }
  identity.hash = XXH3_64bits_digest(state.get());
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
