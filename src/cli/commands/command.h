// The commands of linkdex-cli. Each command file gives one setup function
// that fills its CLI11 subcommand (description, options into its own
// struct) and hands back the run that reads them once parsed; the table
// (table.cpp) lists the commands in the order --help shows them.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <span>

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

}  // namespace cli
