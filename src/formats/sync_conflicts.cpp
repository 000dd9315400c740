/*
 * Recognises conflict copies by their names and makes the name of the file for undecided entries.
 * Both rest on partsOf, which cuts a bare name into stem and extension. A copy keeps these two
 * ends with a tool's mark between them, and the conflicts file has "-conflicts" there.
 */
#include "formats/sync_conflicts.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace formats {
namespace {

namespace fs = std::filesystem;

struct NameParts {
  std::string_view stem, extension;  // "web", ".idx"
};

// The parts are views into bare, which must outlive them. Only the last dot counts: "a.b.idx"
// gives "a.b" and ".idx".
NameParts partsOf(std::string_view bare) {
  const std::size_t dot = bare.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {bare, {}};
  return {bare.substr(0, dot), bare.substr(dot)};
}

bool syncthingMark(std::string_view middle) {
  constexpr std::string_view PREFIX = ".sync-conflict-";
  if (!middle.starts_with(PREFIX) || middle.size() == PREFIX.size()) return false;
  return std::all_of(middle.begin() + PREFIX.size(), middle.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
  });
}

bool conflictedCopyMark(std::string_view middle) {
  return middle.starts_with(" (") && middle.ends_with(")") &&
         middle.find("conflicted copy") != std::string_view::npos;
}

std::size_t lastSlash(const std::string& path) { return path.rfind('/'); }

}  // namespace

bool isConflictCopyName(std::string_view name, std::string_view of) {
  const NameParts parts = partsOf(of);
  // A name longer than of leaves at least one character between stem and extension, so the length
  // below cannot wrap: a name of 36 characters against "web.idx" leaves 36 - 3 - 4 = 29 for the
  // mark.
  if (parts.stem.empty() || name.size() <= of.size()) return false;
  if (!name.starts_with(parts.stem) || !name.ends_with(parts.extension)) return false;
  const std::string_view middle =
      name.substr(parts.stem.size(), name.size() - parts.stem.size() - parts.extension.size());
  return syncthingMark(middle) || conflictedCopyMark(middle);
}

Result<std::vector<std::string>> findConflictCopies(const std::string& path) {
  const std::size_t slash = lastSlash(path);
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string bare = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> copies;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    return Error{ErrorKind::CannotOpen, error.value(), "Cannot read the folder " + folder};
  }
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (!isConflictCopyName(name, bare)) continue;
    // With its own code, one unreadable entry does not end the scan. symlink_status does not
    // follow links, so a link to a file is passed over.
    std::error_code statError;
    if (!fs::is_regular_file(it->symlink_status(statError)) || statError) continue;
    copies.push_back(slash == std::string::npos ? name : folder + name);
  }
  // A failed step may also leave the iterator at its end, so the error is checked again here and a
  // partial list is not returned.
  if (error) {
    return Error{ErrorKind::CannotRead, error.value(), "Cannot read the folder " + folder};
  }
  std::sort(copies.begin(), copies.end());
  return copies;
}

std::string conflictsFileName(const std::string& out) {
  const std::size_t slash = lastSlash(out);
  // Cutting the folder off first keeps a dot in its name from being taken for the extension:
  // "data.d/web" gives "data.d/web-conflicts".
  const std::size_t bare = slash == std::string::npos ? 0 : slash + 1;
  const NameParts parts = partsOf(std::string_view(out).substr(bare));
  return out.substr(0, bare) + std::string(parts.stem) + "-conflicts" +
         std::string(parts.extension);
}

}  // namespace formats
