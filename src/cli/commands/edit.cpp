// edit: one entry's fields replaced, by Modify's rule: each text given is
// stored as given (add's field rule refuses what the index cannot hold), the
// fields not given stay as they are, and an emptied name marks the entry
// deleted with its old name behind the mark. No duplicate check, as Modify.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/entry_rules.h"
#include "formats/fields.h"
#include "formats/json.h"

namespace cli {

namespace {

struct EditOptions {
  std::string file;
  std::int64_t number = 0;
  std::optional<std::string> name, address, what;
  bool backup = false, json = false;
};

// The slot bytes of a field given on the command line; refused (nothing
// changed) when the index cannot hold it as given.
std::string given(const std::string& option, const std::string& text, int width) {
  const formats::FieldText field = formats::fieldRule(text, width, formats::FieldMode::Strict);
  if (!field.changes.empty()) {
    throw Failure{EXIT_ERROR,
                  "--" + option + ": " + field.changes.front().text + "; nothing changed"};
  }
  return field.bytes;
}

int edit(const EditOptions& o) {
  if (!o.name && !o.address && !o.what) {
    throw Failure{EXIT_ERROR, "give --name, --address or --what; nothing changed"};
  }
  std::optional<std::string> name, address, what;
  if (o.name && !trimSpaces(*o.name).empty()) {
    name = given("name", *o.name, NAME_WIDTH);
    if (static_cast<unsigned char>(name->front()) == DELETED_MARK) {
      throw Failure{EXIT_ERROR,
                    "--name: begins with the character that marks a deleted entry; give an "
                    "empty name to delete it; nothing changed"};
    }
  }
  if (o.address) address = given("address", *o.address, ADDRESS_WIDTH);
  if (o.what) what = given("what", *o.what, WHAT_WIDTH);

  const IndexLock lock = lockForChange(o.file);
  std::vector<IndexEntry> entries = loadIndex(o.file, Use::Rewrite);
  const std::int32_t item = checkedItem(o.file, o.number, entries.size(), "; nothing changed");
  IndexEntry& entry = entries[static_cast<std::size_t>(item - 1)];
  const IndexEntry before = entry;
  std::string newName(entryName(entry));
  if (o.name && !name) {
    // An emptied name: the old 60 characters with the mark in front.
    newName.front() = static_cast<char>(DELETED_MARK);
  } else if (name) {
    newName = *name;
  }
  entry = makeEntry(newName, address ? *address : std::string(entryAddress(entry)),
                    what ? *what : std::string(entryWhat(entry)));
  const bool changed = entry != before;
  if (changed) saveIndex(o.file, entries, o.backup);

  const std::string said = !changed           ? " unchanged"
                           : isDeleted(entry) ? " marked deleted (sort removes it)"
                                              : " changed";
  note(shownName(o.file) + ": item " + std::to_string(item) + said);
  if (o.json) {
    out(formats::jsonText(
        {{"file", o.file}, {"changed", changed}, {"entry", formats::entryJson(entry, item)}}));
  }
  return EXIT_DONE;
}

}  // namespace

Run setupEdit(CLI::App& command) {
  auto o = std::make_shared<EditOptions>();
  command.description(
      "Change item N's fields: each one given is stored as given, the others stay. An "
      "empty --name marks the entry deleted (its old name kept behind the mark; sort "
      "removes it). A field the index cannot hold as typed is refused, as by add; there "
      "is no duplicate check. Written atomically.");
  addIndexFile(command, o->file);
  addItemNumber(command, o->number);
  command.add_option("--name", o->name, "Name, at most 60 characters; empty: delete");
  command.add_option("--address", o->address, "Address, at most 60 characters");
  command.add_option("--what", o->what, "What?, at most 120 characters");
  addBackupFlag(command, o->backup);
  command.add_flag("--json", o->json, "The entry as it now is, as JSON on stdout");
  return [o] { return edit(*o); };
}

}  // namespace cli
