// Options that more than one command takes, each said once.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <utility>
#include <vector>

namespace cli {

// An option whose value must be one of choices.
inline CLI::Option* choiceOption(CLI::App& command, const std::string& name, std::string& value,
                                 const std::string& help, std::vector<std::string> choices) {
  return command.add_option(name, value, help)->check(CLI::IsMember(std::move(choices)));
}

// --kind: the duplicate rule, email when `emailWhen` holds, else web.
inline void kindOption(CLI::App& command, std::string& kind, const std::string& emailWhen) {
  choiceOption(command, "--kind", kind,
               "The duplicate rule; default: email when " + emailWhen + ", else web",
               {"web", "email"});
}

// --backup: the old index kept under its .bak name.
inline void backupOption(CLI::App& command, bool& backup) {
  command.add_flag("--backup", backup,
                   "Move the old file to its .bak name first (web.idx: web.bak)");
}

}  // namespace cli
