// Splitting and cleaning paths by their text alone; isFolder and the
// climbs to what exists and to a volume's top ask the system.
#include "core/paths.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

constexpr char SEPARATOR = '/';

}  // namespace

// A path that ends in a separator gives an empty name.
std::string bareFileName(std::string_view path) {
  const std::size_t cut = path.rfind(SEPARATOR);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// "/" and "." give themselves back, which is how the climbs in existingAncestor and volumeTop know
// when to stop.
std::string folderOf(std::string_view path) {
  const std::size_t cut = path.rfind(SEPARATOR);
  if (cut == std::string_view::npos) return ".";
  return cut == 0 ? std::string(1, SEPARATOR) : std::string(path.substr(0, cut));
}

std::string inFolder(std::string_view folder, std::string_view name) {
  std::string whole(folder);
  if (whole.empty() || whole.back() != SEPARATOR) whole += SEPARATOR;
  whole += name;
  return whole;
}

// Works on the text alone, so ".." drops the part before it even if that part is a symbolic link.
// "../c" from "/a/b" becomes "/a/b/../c", where ".." removes b, leaving "/a/c".
std::string cleanPath(std::string_view path, std::string_view base) {
  const std::string whole =
      !path.empty() && path.front() == SEPARATOR ? std::string(path) : inFolder(base, path);
  // The parts are views into whole, which must stay unchanged until out is built.
  std::vector<std::string_view> parts;
  const std::string_view rest(whole);
  std::size_t at = 0;
  while (at <= rest.size()) {
    std::size_t end = rest.find(SEPARATOR, at);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    // After the last part this passes the size by one, which ends the loop.
    at = end + 1;
  }
  std::string out;
  for (const std::string_view part : parts) {
    out += SEPARATOR;
    out += part;
  }
  return out.empty() ? std::string(1, SEPARATOR) : out;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Any failure of stat sends the climb up, not only a missing name; a link whose target is gone
// counts as missing.
std::string existingAncestor(std::string path) {
  struct stat info {};
  while (::stat(path.c_str(), &info) != 0) {
    std::string up = folderOf(path);
    if (up == path) break;  // the root, or "." that is gone
    path = std::move(up);
  }
  return path;
}

// A path that cannot be examined comes back unchanged.
std::string volumeTop(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return path;
  std::string at = path;
  for (;;) {
    std::string up = folderOf(at);
    struct stat above {};
    // Each folder is compared with the device of the starting path. The climb stops at the last
    // folder that matched, also when the one above cannot be examined.
    if (up == at || ::stat(up.c_str(), &above) != 0 || above.st_dev != info.st_dev) break;
    at = std::move(up);
  }
  return at;
}
