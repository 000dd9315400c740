// open: an item's address handed to xdg-open, as one argument, never a shell.
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/entry_rules.h"
#include "core/match.h"
#include "formats/fields.h"

extern char** environ;

namespace cli {

namespace {

struct OpenOptions {
  std::string file, kind;
  std::int64_t number = 0;
};

bool hasScheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))) {
      return false;
    }
  }
  return true;
}

int openItem(const OpenOptions& o) {
  const std::string& path = o.file;
  const std::int64_t number = o.number;
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  if (number < 1 || number > static_cast<std::int64_t>(entries.size())) {
    throw Failure{EXIT_ERROR, "no item " + std::to_string(number) + " in " + shownName(path) +
                                  " (it holds " + std::to_string(entries.size()) + ")"};
  }
  const IndexEntry& entry = entries[static_cast<std::size_t>(number - 1)];
  std::string address = tabFree(formats::outsideText(trimSpaces(entryAddress(entry))));
  if (address.empty())
    throw Failure{EXIT_ERROR, "item " + std::to_string(number) + " has no address"};
  const IndexKind kind = kindFor(path, o.kind, IndexKind::Web);
  // A bare address gets its scheme, so it is never taken for a file or an option.
  if (kind == IndexKind::Email) {
    if (foldText(address).rfind("mailto:", 0) != 0) address = "mailto:" + address;
  } else if (!hasScheme(address)) {
    address = "http://" + address;
  }
  char program[] = "xdg-open";
  char* argv[] = {program, address.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) throw Failure{EXIT_ERROR, std::string("cannot run xdg-open: ") + std::strerror(rc)};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw Failure{EXIT_ERROR, std::string("xdg-open: ") + std::strerror(errno)};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw Failure{EXIT_ERROR, "xdg-open could not open " + address};
  }
  return EXIT_DONE;
}

}  // namespace

Run setupOpen(CLI::App& command) {
  auto o = std::make_shared<OpenOptions>();
  command.description(
      "Open item N's address with xdg-open (a mailto: for an e-mail index, http:// "
      "before an address without a scheme), passed as one argument, never through a "
      "shell.");
  command.add_option("FILE", o->file, "IDX file")->required();
  command.add_option("N", o->number, "item number, from 1")->required();
  command.add_option("--kind", o->kind, "web or email; default from the file name")
      ->check(CLI::IsMember({"web", "email"}));
  return [o] { return openItem(*o); };
}

}  // namespace cli
