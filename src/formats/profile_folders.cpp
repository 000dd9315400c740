#include "formats/profile_folders.h"

#include <sys/stat.h>

#include <cstdlib>

#include "formats/parsed.h"

namespace formats {

std::string homeFolder() {
  const char* h = std::getenv("HOME");
  if (h == nullptr || *h == '\0') throw FormatError("HOME is not set; give --profile");
  return h;
}

bool isFolderPath(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace formats
