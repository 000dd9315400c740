/*
 * Rewrites a command's arguments before they are parsed, so that -W and -E become ordinary file
 * paths. withOwnIndexes first collects the flags, then refuses wrong uses, and asks ownIndexFolder
 * for the folder only when a flag was given. The paths go in front of the remaining arguments, as
 * FILE or as the value of -o.
 */
#include "cli/own_indexes.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/exit_codes.h"

namespace cli {

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::string ownIndexFolder() {
  // Taken as it stands, even when relative; an empty value counts as unset.
  if (const char* dir = std::getenv("LINKDEX_DIR"); dir != nullptr && *dir != '\0') return dir;
  if (const char* data = std::getenv("XDG_DATA_HOME"); absolute(data)) {
    return std::string(data) + "/linkdex";
  }
  if (const char* home = std::getenv("HOME"); absolute(home)) {
    return std::string(home) + "/.local/share/linkdex";
  }
  // The password database answers when HOME is unset or relative.
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && absolute(user->pw_dir)) {
    return std::string(user->pw_dir) + "/.local/share/linkdex";
  }
  throw Failure{EXIT_ERROR, "HOME is not set, so there is no folder of your indexes; give FILE"};
}

std::vector<std::string> withOwnIndexes(const std::vector<std::string>& args, OwnIndex how,
                                        bool manyFiles) {
  std::vector<std::string> rest, named;
  bool ended = false;  // past "--", every argument is a value
  for (const std::string& a : args) {
    if (!ended && (a == "-W" || a == "--web")) {
      named.push_back("web.idx");
    } else if (!ended && (a == "-E" || a == "--email")) {
      named.push_back("email.idx");
    } else {
      if (a == "--") ended = true;
      rest.push_back(a);
    }
  }
  // Without a flag the folder is not looked up, so a command given its FILE works even with no
  // home.
  if (named.empty()) return args;
  if (how == OwnIndex::None) {
    throw Failure{EXIT_ERROR, args.empty() ? "--web and --email do not apply here"
                                           : "--web and --email do not apply to this command; "
                                             "give its files"};
  }
  // This counts flags, not different names: -W given twice is refused here too.
  if (named.size() > 1 && !manyFiles) {
    throw Failure{EXIT_ERROR, "give --web or --email, not both"};
  }
  const std::string folder = ownIndexFolder();
  if (!isFolder(folder)) {
    const char* dir = std::getenv("LINKDEX_DIR");
    throw Failure{EXIT_ERROR,
                  dir != nullptr && *dir != '\0'
                      ? "the folder LINKDEX_DIR names, " + folder + ", does not exist; give FILE"
                      : "the folder of your indexes, " + folder +
                            ", does not exist (LINKDEX_DIR names another); give "
                            "FILE"};
  }
  std::vector<std::string> files;
  for (const std::string& name : named) {
    const std::string path = folder + "/" + name;
    // MayBeMade and Output pass without this test, as their file may still have to be made.
    if (how == OwnIndex::Existing && !exists(path)) {
      throw Failure{EXIT_ERROR, "there is no " + name + " in " + folder + " yet; nothing done"};
    }
    files.push_back(path);
  }
  if (how == OwnIndex::Output) {
    // In front, the pair also stays ahead of a "--" in rest, after which -o would be a plain
    // value. The arguments {"in.html", "-W"} become {"-o", folder + "/web.idx", "in.html"}.
    rest.insert(rest.begin(), {"-o", files.front()});
  } else {
    // Several files keep the order their flags were typed in.
    rest.insert(rest.begin(), files.begin(), files.end());
  }
  return rest;
}

}  // namespace cli
