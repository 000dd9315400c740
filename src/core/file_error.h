// The Error of a failed file operation, naming the file so that the error
// box can show it on one line.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// An Error of kind whose text is what, then path (its control bytes shown
// as "?"), with systemError as its reason (0 for none).
Error fileError(ErrorKind kind, std::string_view what, const std::string& path, int systemError);
// The same for a failed system call, taking errno as it stands.
Error fileErrorFromErrno(ErrorKind kind, std::string_view what, const std::string& path);
