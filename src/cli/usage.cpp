/*
 * Checks the command line against the commands and options registered with the parser, before the
 * parser runs, and answers an unknown word with the nearest known one by edit distance. It also
 * adapts the help of commands that take -W and -E. Both need the commands to be set up first:
 * checkWords reads their options, and showOwnIndexes looks for the file option by name.
 */
#include "cli/usage.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "cli/exit_codes.h"

namespace cli {

namespace {

// The word of names nearest to word.
std::string nearest(const std::string& word, const std::vector<std::string>& names) {
  std::string best;
  // Starting at the maximum, the first name is taken whatever its distance. On a tie the earlier
  // name stays; an empty list gives "".
  std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
  for (const std::string& name : names) {
    const std::size_t d = editDistance(word, name);
    if (d < bestDistance) {
      bestDistance = d;
      best = name;
    }
  }
  return best;
}

std::vector<std::string> commandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // The filter accepts every subcommand. Without one, CLI11 returns those already parsed, which is
  // none at this point.
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

std::vector<std::string> optionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // CLI11 keeps the names without dashes; they are added so that names compare equal to what was
    // typed.
    for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
    for (const std::string& s : option->get_snames()) names.push_back("-" + s);
  }
  return names;
}

// A negative number is an argument (an item number), not an option.
bool isNumber(std::string_view arg) {
  // The first character is not looked at: checkWords asks this about arguments that start with
  // '-'. So "-5" is a number, and "-" is not.
  if (arg.size() < 2) return false;
  return std::all_of(arg.begin() + 1, arg.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row serves as the whole distance table: before round i, row[j] is the distance from the
  // first i - 1 letters of a to the first j of b. For "ad" and "add" it goes from 0 1 2 3 to 1 0 1
  // 2 to 2 1 0 1, so the result is 1.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Keeps the old row[j], already overwritten, as the diagonal value for the next column.
      diagonal = above;
    }
  }
  return row[b.size()];
}

void checkWords(const CLI::App& app, const std::vector<std::string>& args) {
  const std::vector<std::string> commands = commandNames(app);
  std::size_t at = 1;
  for (; at < args.size(); ++at) {
    const std::string& a = args[at];
    if (a == "-h" || a == "--help" || a == "--version") return;  // the parser answers these
    if (a.starts_with('-')) {
      throw Failure{EXIT_ERROR, "unknown option \"" + a +
                                    "\" before the command; options "
                                    "come after it (linkdex-cli COMMAND --help)"};
    }
    break;
  }
  // Reached with the program name alone, so args[at] below is always there.
  if (at >= args.size()) {
    throw Failure{EXIT_ERROR, "give a command: " + joined(commands) + " (linkdex-cli --help)"};
  }
  const std::string& word = args[at];
  const CLI::App* command = nullptr;
  for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (c->get_name() == word) command = c;
  }
  if (command == nullptr) {
    throw Failure{EXIT_ERROR, "unknown command \"" + word + "\"; the nearest is \"" +
                                  nearest(word, commands) + "\" (commands: " + joined(commands) +
                                  ")"};
  }
  const std::vector<std::string> options = optionNames(*command);
  for (std::size_t i = at + 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Everything after "--" is a value, whatever it starts with.
    if (a == "--") break;
    // A lone "-" stands for stdin and is let through.
    if (a.size() < 2 || !a.starts_with('-') || isNumber(a)) continue;
    // "--kind=web" is looked up as "--kind". The name must match in full, so short options run
    // together, as in -ab, are refused.
    const std::string name = a.substr(0, a.find('='));
    if (std::find(options.begin(), options.end(), name) == options.end()) {
      throw Failure{EXIT_ERROR, word + ": unknown option \"" + name + "\"; the nearest is \"" +
                                    nearest(name, options) + "\" (linkdex-cli " + word +
                                    " --help)"};
    }
  }
}

namespace {

// The usage line names the stand-ins after the FILE they stand in for.
class OwnIndexFormatter : public CLI::Formatter {
 public:
  // Holds a plain pointer; the option belongs to the command, which must outlive the formatter's
  // use.
  explicit OwnIndexFormatter(const CLI::Option* file) : file_(file) {}
  std::string make_option_usage(const CLI::Option* opt) const override {
    const std::string usage = Formatter::make_option_usage(opt);
    return opt == file_ ? usage + "|-W|-E" : usage;
  }

 private:
  const CLI::Option* file_;
};

}  // namespace

void showOwnIndexes(CLI::App& command) {
  CLI::Option* file = command.get_option_no_throw("FILE");
  // Commands that write an index have no FILE; there the flags stand in for --output. With neither
  // option the help stays as it is.
  if (file == nullptr) file = command.get_option_no_throw("--output");
  if (file == nullptr) return;
  // Setting the text replaces what CLI11 would print after the name, its REQUIRED mark included;
  // the option itself stays required.
  file->option_text(file->get_expected_max() > 1 ? "TEXT ..." : "TEXT");
  file->description(file->get_description() + "; required unless -W or -E is given");
  // Set on this command alone, since the formatter compares with this command's own option.
  command.formatter(std::make_shared<OwnIndexFormatter>(file));
}

}  // namespace cli
