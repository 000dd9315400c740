// find: the numbered lines of the entries whose field holds a text.
#include <memory>
#include <string>

#include "cli/commands/command.h"
#include "cli/search.h"

namespace cli {

namespace {

struct FindOptions {
  std::string file, text, field = "name";
  bool json = false;
};

}  // namespace

Run setupFind(CLI::App& command) {
  auto o = std::make_shared<FindOptions>();
  command.description(
      "The numbered lines of the entries whose field holds TEXT, letter case ignored; "
      "TEXT \"*\" alone lists every entry. Exit 1 when nothing matches.");
  command.add_option("FILE", o->file, "IDX file")->required();
  command.add_option("TEXT", o->text, "search text")->required();
  command.add_option("--field", o->field, "The field searched (default name)")
      ->check(CLI::IsMember({"name", "address", "what"}));
  command.add_flag("--json", o->json, "JSON as for list");
  return [o] { return showEntries(o->file, &o->text, o->field, o->json); };
}

}  // namespace cli
