// WAVE resources and synchronous playing.
#pragma once

#include <string_view>

// Returns the resource's bytes, or nullptr when there is none.
const void* lockWaveResource(std::string_view name);
void unlockWaveResource(const void* data);

// Plays in-memory WAVE data (SND_MEMORY) and returns when it has ended;
// silent and at once when the desktop has no audio output.
bool sndPlaySound(const void* data, unsigned flags);
