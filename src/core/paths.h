// Paths as the system takes them: bytes with the native separator, no drive
// letters. Splitting one into its folder and bare name, and cleaning one.
#pragma once

#include <string>
#include <string_view>

// The part of path after its last separator (the whole path without one).
std::string bareFileName(std::string_view path);
// The folder path lies in: what comes before its last separator, "/" for a
// name in the root, "." for a name without a separator.
std::string folderOf(std::string_view path);
// name inside folder, with one separator between them.
std::string inFolder(std::string_view folder, std::string_view name);
// path made absolute from base (itself absolute, the root when empty), with
// no ".", ".." or doubled separators left; ".." above the root stays there.
std::string cleanPath(std::string_view path, std::string_view base);
// Whether path names a folder, following links.
bool isFolder(const std::string& path);
// path itself or the nearest folder above it that exists, for a name about
// to be made; path when nothing above it exists either.
std::string existingAncestor(std::string path);
// The top folder of the volume holding path (an existing absolute path):
// the last folder going up that is on the same device.
std::string volumeTop(const std::string& path);
