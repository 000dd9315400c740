// Reading an IDX file into the index whose file name it carries, with the
// meter, cues and the result in the message line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/file_identity.h"
#include "core/index_store.h"

// Reads store.currentFileName; runs inside runGuarded.
void readIndexFile();
// The reading meter at its place below the menu, with its text.
void showMeter(std::int16_t percent, const std::string& text);
// What the last read of the kind's index found on disk, when it read the
// file at path (the same file by its full name); nothing otherwise, or when
// no read of it has been kept.
std::optional<FileIdentity> versionReadAt(IndexKind kind, const std::string& path);
