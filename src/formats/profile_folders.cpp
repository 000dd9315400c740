/*
 * Works out a browser's profile folder from the environment and the browsers' usual places. Each
 * function returns a path or throws FormatError, whose text tells the user to give --profile. The
 * two profile finders return only folders that exist.
 */
#include "formats/profile_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/paths.h"
#include "formats/parsed.h"

namespace formats {

std::string homeFolder() {
  const char* h = std::getenv("HOME");
  if (h == nullptr || *h == '\0') throw FormatError("HOME is not set; give --profile");
  return h;
}

std::string defaultFirefoxProfile() {
  const std::string base = homeFolder() + "/.mozilla/firefox";
  std::ifstream ini(base + "/profiles.ini");
  if (!ini) throw FormatError("no " + base + "/profiles.ini; give --profile");
  std::string line, section, installDefault, markedDefault, first;
  std::string path;
  bool relative = true, isDefault = false;
  // Judges the section just finished, so it must run before section takes the new name, and once
  // more after the last line. Its resets keep the keys of one section from reaching the next; a
  // missing IsRelative means relative.
  auto endProfile = [&] {
    if (section.rfind("Profile", 0) == 0 && !path.empty()) {
      const std::string full = relative ? base + "/" + path : path;
      if (first.empty()) first = full;
      if (isDefault && markedDefault.empty()) markedDefault = full;
    }
    path.clear();
    relative = true;
    isDefault = false;
  };
  while (std::getline(ini, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      endProfile();
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    // Default holds a folder in an Install section but a flag, "1", in a Profile one, so the
    // section is tested first.
    if (section.rfind("Install", 0) == 0 && key == "Default") {
      if (installDefault.empty() && !value.empty()) {
        installDefault = value.front() == '/' ? value : base + "/" + value;
      }
    } else if (key == "Path") {
      path = value;
    } else if (key == "IsRelative") {
      relative = value != "0";
    } else if (key == "Default") {
      isDefault = value == "1";
    }
  }
  endProfile();
  // A default that is no longer a folder gives way to the next choice.
  for (const std::string& p : {installDefault, markedDefault, first}) {
    if (!p.empty() && isFolder(p)) return p;
  }
  throw FormatError("no profile in " + base + "/profiles.ini; give --profile");
}

std::string defaultChromiumProfile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME counts, and HOME is not needed then.
  const std::string config = xdg != nullptr && *xdg == '/' ? xdg : homeFolder() + "/.config";
  for (const char* browser : {"chromium", "google-chrome"}) {
    const std::string p = config + "/" + browser + "/Default";
    if (isFolder(p)) return p;
  }
  throw FormatError("no " + config + "/chromium/Default; give --profile");
}

}  // namespace formats
