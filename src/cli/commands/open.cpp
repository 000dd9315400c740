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
  bool anyScheme = false;
};

// The scheme of an address, lower-cased, without its colon: "" when it has
// none. A host and port ("example.org:8080/") is no scheme.
std::string schemeOf(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!(std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.')))) {
      return "";
    }
    scheme += static_cast<char>(std::tolower(c));
  }
  std::size_t digits = colon + 1;
  while (digits < address.size() && std::isdigit(static_cast<unsigned char>(address[digits]))) {
    ++digits;
  }
  if (digits > colon + 1 && (digits == address.size() || address[digits] == '/')) return "";
  return scheme;
}

// A path on this machine rather than an address: "/...", "~...", "./...", "../...".
bool isLocalPath(std::string_view address) {
  return address.starts_with('/') || address.starts_with('~') || address.starts_with("./") ||
         address.starts_with("../") || address == "." || address == "..";
}

// What a browser or a mail client should be given: a Web index opens http,
// https and ftp addresses only (a bare address gets http://), an e-mail
// index only mailto: addresses. An index may come from anyone's export, so
// a local file or a program's own handler is never opened without
// --any-scheme.
std::string openedAddress(std::string address, IndexKind kind, bool anyScheme, std::int32_t item) {
  if (kind == IndexKind::Email) {
    if (schemeOf(address) != "mailto") address = "mailto:" + address;
    return address;
  }
  const std::string scheme = schemeOf(address);
  if (scheme.empty() && !isLocalPath(address)) return "http://" + address;
  if (anyScheme || scheme == "http" || scheme == "https" || scheme == "ftp") return address;
  const std::string what =
      scheme.empty() ? std::string("is a local path") : "has the scheme \"" + scheme + ":\"";
  throw Failure{EXIT_ERROR, "item " + std::to_string(item) + "'s address " + what +
                                "; open opens only http, https and ftp addresses "
                                "(--any-scheme opens it anyway); nothing opened"};
}

int openItem(const OpenOptions& o) {
  const std::string& path = o.file;
  const std::int64_t number = o.number;
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  const std::int32_t item = checkedItem(path, number, entries.size());
  const IndexEntry& entry = entries[static_cast<std::size_t>(item - 1)];
  if (isDeleted(entry)) {
    throw Failure{EXIT_ERROR, "item " + std::to_string(item) +
                                  " is deleted (its name emptied); nothing opened"};
  }
  const std::string bare = tabFree(formats::outsideText(trimSpaces(entryAddress(entry))));
  if (bare.empty()) throw Failure{EXIT_ERROR, "item " + std::to_string(item) + " has no address"};
  // A bare address gets its scheme, so it is never taken for a file or an option.
  std::string address =
      openedAddress(bare, kindFor(path, o.kind, IndexKind::Web), o.anyScheme, item);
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
      "Open item N's address with xdg-open, passed as one argument, never through a shell. "
      "A Web index opens http, https and ftp addresses (http:// before an address "
      "without a scheme), an e-mail index mailto: addresses; any other scheme, a file: "
      "address or a local path is refused unless --any-scheme is given, and so is a "
      "deleted entry.");
  addIndexFile(command, o->file);
  addItemNumber(command, o->number);
  addKindOption(command, o->kind);
  command.add_flag("--any-scheme", o->anyScheme,
                   "Open an address of any scheme, or a local path, as it is stored");
  return [o] { return openItem(*o); };
}

}  // namespace cli
