// The user's own two indexes, named without a path: -W/--web and -E/--email
// stand for web.idx and email.idx in the folder the menu entry keeps them in.
#pragma once

#include <string>
#include <vector>

namespace cli {

// How a command takes the index -W and -E name.
enum class OwnIndex {
  None,       // not at all
  Existing,   // as its first FILE, which must be there (the command reads it)
  MayBeMade,  // as its first FILE, made when missing (add)
  Output,     // as -o FILE, made when missing (import)
};

// The folder of the user's indexes: $LINKDEX_DIR, else $XDG_DATA_HOME/linkdex,
// else ~/.local/share/linkdex (a relative base folder counts as unset).
// Throws Failure (EXIT_ERROR) when there is no home to take it from.
std::string ownIndexFolder();

// The arguments after the command word with each -W/--web/-E/--email
// replaced by its file's path where the command takes FILE. Throws Failure
// (EXIT_ERROR) for the command's None, for both given where one FILE is
// taken, and when the folder, or for Existing the file, is missing.
std::vector<std::string> withOwnIndexes(const std::vector<std::string>& args, OwnIndex how,
                                        bool manyFiles);

}  // namespace cli
