// The system's table of mounted volumes, and the one rule for which of them
// a user may want to see: those that hold the user's files, not the
// kernel's or the system's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Mount {
  std::string root;  // the mount point, as its bytes
  std::string type;  // the file system's type, e.g. "ext4", "fuse.sshfs"
};

// The mounts of a mount table in the kernel's mountinfo form, in its order;
// the kernel's escapes (\040 for a space, ...) undone, so each root is the
// mount point's own bytes.
std::vector<Mount> parseMountInfo(std::string_view text);

// True for a volume worth a user's look: a real file system (not proc,
// sysfs, a cgroup, ...), not in the system's own areas (/proc, /sys, /dev,
// /run other than /run/media, /snap), an overlay only as the root.
bool isUserVolume(const Mount& mount);

// The user's volumes of a mount table: one row for each mount point (the
// last mount over it), sorted by root.
std::vector<Mount> userVolumes(const std::vector<Mount>& mounts);
