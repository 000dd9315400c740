// add: one entry appended, by the strict field rule and the duplicate rule.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/commands/options.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/entry_rules.h"
#include "formats/fields.h"
#include "formats/json.h"

namespace cli {

namespace {

struct AddOptions {
  std::string file, name, address, what, kind;
  bool backup = false, strict = false, json = false;
};

// Checks what the command line alone can tell before it takes the lock, then loads, checks and
// saves under that one lock. Each refusal throws before saveIndex, so the file stays as it was.
int add(const AddOptions& o) {
  const IndexKind kind = kindFor(o.file, o.kind, IndexKind::Web);
  // The options are required, but that only means they are given: --name "" still gets this far.
  if (o.name.empty() || o.address.empty()) {
    throw Failure{EXIT_ERROR, "an entry needs a name and an address; nothing added"};
  }
  formats::Notes notes;
  const formats::Kept kept =
      formats::keptEntry({o.name, o.address, o.what, ""}, kind,
                         o.strict ? formats::FieldMode::Strict : formats::FieldMode::Typed, notes);
  // Only the first refusal is shown. The "--" in front turns the field name its text begins with
  // into the option's name.
  if (notes.refusedFields > 0)
    throw Failure{EXIT_ERROR, "--" + notes.refusals.front() + "; nothing added"};
  const IndexEntry& entry = *kept.entry;
  const IndexLock lock = lockForChange(o.file, Missing::IsNew);
  std::vector<IndexEntry> entries = loadIndex(o.file, Use::Rewrite, true);
  // Gives the position from 0 of the entry that matches, or a negative number for none, so
  // position 0 counts as a find and the message adds 1.
  const std::int32_t duplicate =
      findDuplicate(kind, entry, entries, static_cast<std::int32_t>(entries.size()));
  if (duplicate >= 0) {
    throw Failure{EXIT_ERROR,
                  std::string(kind == IndexKind::Web ? "This WEB SITE already exists!"
                                                     : "This E-MAIL ADDRESS already exists!") +
                      " (item " + std::to_string(duplicate + 1) + ")"};
  }
  // Comes after the duplicate test, so a duplicate offered to a full index is reported as a
  // duplicate.
  if (static_cast<std::int32_t>(entries.size()) >= INDEX_SLOTS) {
    throw Failure{EXIT_ERROR, shownName(o.file) + " is full (" + std::to_string(INDEX_SLOTS) +
                                  " entries); nothing added"};
  }
  entries.push_back(entry);
  saveIndex(o.file, entries, o.backup);
  // Changes made to the fields are reported only once the entry is saved, so a failed save does
  // not claim them.
  for (const formats::Change& line : notes.lines) note("--" + line.text);
  // The new entry is last, so the size after the push is its item number: five entries before make
  // it item 6.
  const auto item = static_cast<std::int32_t>(entries.size());
  note(shownName(o.file) + ": item " + std::to_string(item) + " added");
  if (o.json)
    out(formats::jsonText({{"file", o.file}, {"entry", formats::entryJson(entry, item)}}));
  return EXIT_DONE;
}

}  // namespace

// CLI11 writes the parsed values through references into the options after this function has
// returned. The returned run shares ownership of them, which keeps those references valid.
Run setupAdd(CLI::App& command) {
  auto o = std::make_shared<AddOptions>();
  command.description(
      "Append one entry. Empty name or address is refused, and so is a duplicate: for a "
      "Web index the same address, for an E-mail index the same name and address "
      "(exact, letter case and spaces count). A field the index cannot hold as typed (a "
      "line break or control character, more than its width, an address with a character "
      "that has no Windows-1252 byte and no form browsers use) is refused; other characters "
      "of a name or What? without a Windows-1252 byte are written in Latin letters and "
      "reported (refused with --strict). A missing FILE is a new index. Written atomically.");
  command.add_option("FILE", o->file, "IDX file")->required();
  command.add_option("--name", o->name, "Name, at most 60 characters")->required();
  command.add_option("--address", o->address, "Address, at most 60 characters")->required();
  command.add_option("--what", o->what, "What?, at most 120 characters");
  kindOption(command, o->kind, "the file name holds \"mail\"");
  command.add_flag("--strict", o->strict,
                   "Refuse characters without a Windows-1252 byte too, and a Web address "
                   "that would be stored in the form browsers use");
  backupOption(command, o->backup);
  command.add_flag("--json", o->json, "The entry added, with its item number, as JSON on stdout");
  return [o] { return add(*o); };
}

}  // namespace cli
