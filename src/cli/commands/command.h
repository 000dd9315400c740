// The commands of linkdex-cli. Each command file gives one setup function
// that fills its CLI11 subcommand (description, options into its own
// struct) and hands back the run that reads them once parsed; the table
// (table.cpp) lists the commands in the order --help shows them.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/own_indexes.h"

namespace cli {

// Runs the parsed command; its exit code, or throws Failure.
using Run = std::function<int()>;
using Setup = Run (*)(CLI::App& command);

struct CommandRow {
  const char* name;
  Setup setup;
  OwnIndex own;            // how -W/--web and -E/--email name its FILE
  bool manyFiles = false;  // FILE... : both may be given
};

std::span<const CommandRow> commandTable();

// The arguments and options several commands share, each worded once.
inline CLI::Option* addIndexFile(CLI::App& command, std::string& file,
                                 const std::string& help = "IDX file") {
  return command.add_option("FILE", file, help)->required();
}
template <typename Number>
CLI::Option* addItemNumber(CLI::App& command, Number& number) {
  return command.add_option("N", number, "item number, from 1")->required();
}
template <typename Text>
CLI::Option* addSearchText(CLI::App& command, Text& text, const std::string& help) {
  return command.add_option("TEXT", text, help)->required();
}
// An option that takes one of a few words.
inline CLI::Option* addChoice(CLI::App& command, const std::string& name, std::string& into,
                              const std::string& help, const std::vector<std::string>& words) {
  return command.add_option(name, into, help)->check(CLI::IsMember(words));
}
inline CLI::Option* addKindOption(CLI::App& command, std::string& kind) {
  return addChoice(command, "--kind", kind, "web or email; default from the file name",
                   {"web", "email"});
}
inline CLI::Option* addBackupFlag(CLI::App& command, bool& backup) {
  return command.add_flag("--backup", backup, "Move the old file to its .bak name first");
}

}  // namespace cli
