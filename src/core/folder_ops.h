// The file operations of the disk utilities, each on a bare name inside a
// folder the user chose, held open as a descriptor: no path is looked up
// twice and no symbolic link in a chosen name is followed.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// Each operation gives back done() or its Error: BadName for a name that is
// not bare, NotPlainFile for a link, folder, device or pipe where a file
// was picked, Exists for a name that is taken, and the system's refusals
// with their errno.

// The words for a failure after the name, e.g. "File exists" or "is a
// symbolic link or not a plain file".
std::string folderOpReason(const Error& error);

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
// replace an existing entry of that name is never replaced (Exists); with
// it a file (or link) of that name is replaced as a whole, never written
// through. A link in place of the source is refused.
Status copyFileInto(int from, const std::string& name, int to, bool replace);
// Moves it: a rename within one volume, otherwise a copy as above and then
// the source's removal, once the copy is in place.
Status moveFileInto(int from, const std::string& name, int to, bool replace);
// Renames from to to inside folder, refusing to replace what has that name
// (Exists) even when another program makes it meanwhile.
Status renameNoReplace(int folder, const std::string& from, const std::string& to);
Status makeFolderIn(int folder, const std::string& name);
// Removes the file (or link, not what it points to) name.
Status removeFileIn(int folder, const std::string& name);
