// linkdex-cli: the two indexes from the shell. Data goes to stdout, messages
// to stderr; the exit codes are those of cli/exit_codes.h. main walks the
// command table: each command fills its subcommand and runs once parsed.
#include <CLI/CLI.hpp>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/output.h"
#include "core/version.h"
#include "formats/parsed.h"

int main(int argc, char** argv) {
  using namespace cli;
  CLI::App app{std::string("linkdex-cli: the LinkDex indexes (IDX files of 240-byte records) "
                           "from the shell.\nData goes to stdout, messages to stderr. ") +
                   EXIT_STATUS_TEXT,
               "linkdex-cli"};
  app.set_version_flag("--version", std::string("linkdex-cli ") + LINKDEX_VERSION);
  app.require_subcommand(1);
  app.fallthrough(false);

  std::vector<std::pair<CLI::App*, Run>> commands;
  for (const CommandRow& row : commandTable()) {
    CLI::App* command = app.add_subcommand(row.name);
    commands.emplace_back(command, row.setup(*command));
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? EXIT_DONE : EXIT_ERROR;
  }

  try {
    int code = EXIT_DONE;
    for (const auto& [command, run] : commands) {
      if (*command) code = run();
    }
    flushOut();
    return code;
  } catch (const Failure& f) {
    note(f.message);
    return f.code;
  } catch (const formats::FormatError& e) {
    note(e.what());
    return EXIT_ERROR;
  } catch (const std::bad_alloc&) {
    note("out of memory");
    return EXIT_ERROR;
  }
}
