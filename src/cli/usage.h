// Usage errors that help: a command word or an option the command line does
// not know is named with the nearest one it does know.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The letters one must change, add or remove to make a into b.
std::size_t editDistance(std::string_view a, std::string_view b);

// Looks at args (argv[0] first) before the parser does: throws Failure
// (EXIT_ERROR) for no command, an unknown command word or an unknown option
// of the command, naming the word and the nearest known one.
void checkWords(const CLI::App& app, const std::vector<std::string>& args);

// The help of a command whose FILE (-o FILE for import) -W and -E stand in
// for shows it as "FILE|-W|-E", not as simply required. The parser still
// requires it: -W and -E are given as their path before it runs, so a
// command line with neither gets the parser's usual usage error.
void showOwnIndexes(CLI::App& command);

}  // namespace cli
