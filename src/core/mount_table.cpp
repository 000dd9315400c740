// Reading the kernel's mount table and choosing the volumes a user sees.
#include "core/mount_table.h"

#include <algorithm>
#include <array>
#include <map>

namespace {

// The kernel writes space, tab, newline and backslash in a field as a
// backslash and three octal digits.
std::string unescaped(std::string_view field) {
  // Decodes in a single pass, so a decoded backslash never starts another escape: \134040 becomes
  // the four characters \040. A backslash without three octal digits after it is copied as it
  // stands.
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
    // The length test must come first, as octal reads the bytes without a check of its own.
    if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      // For \040 the digits give 0, 32 and 0, which make byte 32, a space.
      out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                               (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Runs of spaces give no empty fields. The views point into line's text, which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The separator test keeps "/snapshots" out of "/snap", while "/snap/core" is inside it.
bool within(std::string_view root, std::string_view area) {
  return root == area || (root.size() > area.size() && root.substr(0, area.size()) == area &&
                          root[area.size()] == '/');
}

}  // namespace

std::vector<Mount> parseMountInfo(std::string_view text) {
  std::vector<Mount> mounts;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::vector<std::string_view> parts = fields(text.substr(at, end - at));
    at = end + 1;
    // id parent major:minor root mount-point options [optional...] - type source ...
    const auto dash = std::find(parts.begin(), parts.end(), std::string_view("-"));
    // In "36 35 98:0 / /mnt rw - ext4 /dev/sda1 rw" the dash has index 6, after the six fixed
    // fields, and the type follows it. The end test stands before dash + 1, which may not be
    // formed from the end. A line that fails is skipped and the rest still read.
    if (parts.size() < 5 || dash == parts.end() || dash + 1 == parts.end() ||
        dash - parts.begin() < 6) {
      continue;
    }
    // Unescaping waits until the line is split, or a space in a mount point would cut it in two.
    mounts.push_back({unescaped(parts[4]), unescaped(*(dash + 1))});
  }
  return mounts;
}

bool isUserVolume(const Mount& mount) {
  // Types are compared whole, and one not listed here goes on to the tests of its place.
  static constexpr std::array<std::string_view, 26> SYSTEM_TYPES = {
      "proc",        "sysfs",      "devpts",    "devtmpfs",   "cgroup",      "cgroup2",
      "mqueue",      "debugfs",    "tracefs",   "securityfs", "pstore",      "bpf",
      "configfs",    "fusectl",    "hugetlbfs", "autofs",     "binfmt_misc", "efivarfs",
      "nsfs",        "rpc_pipefs", "selinuxfs", "ramfs",      "squashfs",    "fuse.gvfsd-fuse",
      "fuse.portal", "rootfs"};
  if (mount.root.empty() || mount.root.front() != '/') return false;
  if (std::find(SYSTEM_TYPES.begin(), SYSTEM_TYPES.end(), mount.type) != SYSTEM_TYPES.end()) {
    return false;
  }
  if (mount.type == "overlay" && mount.root != "/") return false;
  for (std::string_view area : {"/proc", "/sys", "/dev", "/snap"}) {
    if (within(mount.root, area)) return false;
  }
  // /run/media/usb passes, /run/user/1000 does not.
  return !within(mount.root, "/run") || within(mount.root, "/run/media");
}

// Relies on the table's order, in which a later mount lies over an earlier one. The map keeps one
// row for each mount point and gives the sorting.
std::vector<Mount> userVolumes(const std::vector<Mount>& mounts) {
  std::map<std::string, Mount> byRoot;
  for (const Mount& mount : mounts) {
    // A later mount over the same point hides the one before.
    if (isUserVolume(mount)) {
      byRoot[mount.root] = mount;
    } else {
      // A mount that is not the user's hides a volume below it too, so that volume's row must go.
      byRoot.erase(mount.root);
    }
  }
  std::vector<Mount> out;
  for (auto& [root, mount] : byRoot) out.push_back(std::move(mount));
  return out;
}
