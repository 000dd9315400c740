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
#include "cli/usage.h"
#include "core/version.h"
#include "formats/parsed.h"

namespace {

// The arguments with -W/--web and -E/--email given as the path they name,
// where the command word before them takes its FILE.
std::vector<std::string> ownIndexArguments(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i].starts_with('-')) continue;
    for (const cli::CommandRow& row : cli::commandTable()) {
      if (args[i] != row.name) continue;
      std::vector<std::string> rest = cli::withOwnIndexes(
          std::vector<std::string>(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()),
          row.own, row.manyFiles);
      args.resize(i + 1);
      args.insert(args.end(), rest.begin(), rest.end());
    }
    break;
  }
  return args;
}

}  // namespace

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
    if (row.own != OwnIndex::None) {
      // Taken out before parsing (ownIndexArguments); here for --help.
      command->add_flag("-W,--web")->description("FILE: web.idx in the folder of your indexes");
      command->add_flag("-E,--email")->description("FILE: email.idx in the folder of your indexes");
      showOwnIndexes(*command);
    }
  }

  try {
    std::vector<std::string> args = ownIndexArguments(argc, argv);
    checkWords(app, args);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    try {
      app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& e) {
      if (e.get_exit_code() == 0)
        return app.exit(e) == 0 ? EXIT_DONE : EXIT_ERROR;  // help, version
      // The parser's own refusal, said with the command it is about.
      std::string command;
      for (const auto& [sub, run] : commands) {
        if (*sub) command = sub->get_name();
      }
      note((command.empty() ? "" : command + ": ") + e.what() + " (linkdex-cli " +
           (command.empty() ? "" : command + " ") + "--help)");
      return EXIT_ERROR;
    }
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
