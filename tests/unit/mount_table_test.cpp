// The mount table as the kernel writes it, and the one rule for the volumes
// a user is shown.
#include "core/mount_table.h"

#include <gtest/gtest.h>

namespace {

// Follows mounts from the kernel's text to the list a user sees. parseMountInfo turns each usable
// line into a mount point and a type, isUserVolume judges one such pair, and userVolumes applies
// that rule after settling which mount lies on top at each point.
TEST(MountTable, ParsesTheKernelsLinesAndUndoesItsEscapes) {
  // The optional fields before the lone "-" number one, two or none, so the type has to be found
  // from that separator and not by a fixed column. Escapes are octal: \351 is the byte E9, \040 a
  // space and \134 a backslash.
  const std::string text =
      "22 1 0:21 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /media/caf\\351\\040x rw master:2 shared:3 - vfat /dev/sdb1 rw\n"
      "31 22 0:41 / /mnt/back\\134slash rw - fuse.sshfs me@host: rw\n"
      "broken line\n"
      "32 22 0:42 / /no/type rw -\n";
  const std::vector<Mount> mounts = parseMountInfo(text);
  // Five lines give three mounts: the line without the fields and the one with nothing after its
  // "-" are dropped, and the parse goes on past them.
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].root, "/");
  EXPECT_EQ(mounts[0].type, "ext4");
  EXPECT_EQ(mounts[1].root, "/media/caf\xe9 x");
  EXPECT_EQ(mounts[1].type, "vfat");
  EXPECT_EQ(mounts[2].root, "/mnt/back\\slash");
  EXPECT_EQ(mounts[2].type, "fuse.sshfs");
}

TEST(MountTable, TheUserSeesVolumesOfFilesAndNotTheSystemsOwn) {
  struct Case {
    const char* root;
    const char* type;
    bool shown;
  };
  // The type alone does not decide: tmpfs shows at /tmp but not at /run, and overlay shows at /
  // but not under Docker's folder. System folders match as whole path components, so /proc is
  // hidden and /processing is not.
  const Case cases[] = {
      {"/", "ext4", true},
      {"/", "overlay", true},
      {"/var/lib/docker/overlay2/x/merged", "overlay", false},
      {"/home", "btrfs", true},
      {"/media/me/USB", "vfat", true},
      {"/run/media/me/USB", "exfat", true},
      {"/run/user/1000", "tmpfs", false},
      {"/run", "tmpfs", false},
      {"/mnt/nas", "nfs4", true},
      {"/mnt/box", "fuse.sshfs", true},
      {"/tmp", "tmpfs", true},
      {"/proc", "proc", false},
      {"/processing", "ext4", true},
      {"/sys/fs/cgroup", "cgroup2", false},
      {"/system", "xfs", true},
      {"/dev/shm", "tmpfs", false},
      {"/devices", "ext4", true},
      {"/snap/core/1", "squashfs", false},
      {"/snapshots", "btrfs", true},
      {"/srv/pics", "squashfs", false},
      {"/mnt/rpc", "rpc_pipefs", false},
      {"/run/user/1000/gvfs", "fuse.gvfsd-fuse", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isUserVolume({c.root, c.type}), c.shown) << c.root << " " << c.type;
  }
}

TEST(MountTable, OneRowForEachMountPointTheLastMountOverItWinning) {
  // The last mount must be chosen before the filter. At /mnt/b the later proc covers ext4, so the
  // point disappears; filtering first would bring the covered ext4 back.
  const std::vector<Mount> mounts{{"/mnt/b", "ext4"}, {"/", "ext4"},      {"/mnt/a", "ext4"},
                                  {"/mnt/a", "xfs"},  {"/mnt/b", "proc"}, {"/proc", "proc"}};
  const std::vector<Mount> shown = userVolumes(mounts);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].root, "/");
  EXPECT_EQ(shown[1].root, "/mnt/a");
  EXPECT_EQ(shown[1].type, "xfs");
}

}  // namespace
