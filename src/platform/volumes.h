// The mounted volumes a user may pick, and their space, asked so that a
// volume whose server never answers cannot hold the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/mount_table.h"

namespace platform {

// How long the volumes are waited for, in all, before the silent ones are
// given up as not answering.
constexpr int VOLUME_ANSWER_MS = 2000;

// The user's volumes of this system's mount table (isUserVolume), read
// from the kernel without asking any volume itself.
std::vector<Mount> userVolumes();

struct VolumeAnswer {
  bool answered = false;        // it answered in time
  bool usable = false;          // ... as a folder, with its space
  std::int64_t freeBytes = -1;  // for the user (the free-space seam answers in tests)
  std::int64_t totalBytes = -1;
};

// Asks each root for its space, all at once, each on a thread of its own;
// waits at most boundMs while windows keep painting (input waits its turn).
// A root that has not answered by then, or is still silent from an earlier
// question, is not answering; its thread is left to end when it may.
std::vector<VolumeAnswer> askVolumes(const std::vector<std::string>& roots,
                                     int boundMs = VOLUME_ANSWER_MS);

// The mount point of the volume of path (absolute), asked on a thread of
// its own as the volumes are, within boundMs; where it does not answer, the
// deepest mount point of the mount table that holds path by its bytes, so
// a silent volume is named without being asked. Empty for a path whose
// nearest existing folder cannot be read.
std::string volumeHolding(const std::string& path, int boundMs = VOLUME_ANSWER_MS);

}  // namespace platform
