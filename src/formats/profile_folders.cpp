#include "formats/profile_folders.h"

#include <cstdlib>

#include "formats/parsed.h"

namespace formats {

std::string homeFolder() {
  const char* h = std::getenv("HOME");
  if (h == nullptr || *h == '\0') throw FormatError("HOME is not set; give --profile");
  return h;
}

}  // namespace formats
