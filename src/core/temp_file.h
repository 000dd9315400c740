// The listing's and Find's temporary text file: written only as a regular
// file of its own, never through a symbolic link, a FIFO, a device or a
// second name of another file.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"

// Creates path, or empties the regular file already there, and writes bytes.
// CannotOpen when path cannot be opened or is not such a file (nothing is
// then changed), CannotWrite when writing fails.
Status writeTempFile(const std::string& path, std::string_view bytes);
// Deletes path; a file already gone is no failure. CannotDelete.
Status removeTempFile(const std::string& path);
