// The file operations of the disk utilities, each on a bare name inside a
// folder the user chose, held open as a descriptor: no path is looked up
// twice and no symbolic link in a chosen name is followed.
#pragma once

#include <string>
#include <string_view>

// Results: 0 for success, an errno value for a refusal of the system, or
// one of these reasons of our own.
constexpr int FOLDER_OP_NOT_PLAIN_FILE =
    -1;                                 // a link, folder, device or pipe where a file was picked
constexpr int FOLDER_OP_BAD_NAME = -2;  // empty, ".", "..", or holding "/" or a NUL

// The words for a result, e.g. "File exists" or "is a symbolic link or not a
// plain file".
std::string folderOpText(int result);

// A bare name the operations accept: not empty, not "." or "..", no "/" and
// no NUL.
bool isBareName(std::string_view name);

// Opens folder (following what the user typed or picked) for the operations
// below; -1 with errno set when it is no folder that can be opened.
int openFolder(const std::string& folder);

// What stands under name in the folder, without following a link.
enum class EntryType { Missing, File, Folder, Link, Other };
EntryType entryType(int folder, const std::string& name);

// Copies the plain file name of from into to under the same name. The copy
// is written to a temporary file in to, flushed, and only then given the
// name, so an interrupted copy never leaves a half file there. Without
// replace an existing entry of that name is never replaced (EEXIST); with
// it a file (or link) of that name is replaced as a whole, never written
// through. A link in place of the source is refused.
int copyFileInto(int from, const std::string& name, int to, bool replace);
// Moves it: a rename within one volume, otherwise a copy as above and then
// the source's removal, once the copy is in place.
int moveFileInto(int from, const std::string& name, int to, bool replace);
// Renames from to to inside folder, refusing to replace what has that name
// (EEXIST) even when another program makes it meanwhile.
int renameNoReplace(int folder, const std::string& from, const std::string& to);
int makeFolderIn(int folder, const std::string& name);
// Removes the file (or link, not what it points to) name.
int removeFileIn(int folder, const std::string& name);
