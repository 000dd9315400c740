// The command table: a new command is its own file and one row here.
#include "cli/commands/command.h"

namespace cli {

// Each function is defined in its command's own file; the parameter must match there, or the
// table's reference to it fails to link.
Run setupVerify(CLI::App& command);
Run setupList(CLI::App& command);
Run setupFind(CLI::App& command);
Run setupAdd(CLI::App& command);
Run setupEdit(CLI::App& command);
Run setupDelete(CLI::App& command);
Run setupSort(CLI::App& command);
Run setupExport(CLI::App& command);
Run setupImport(CLI::App& command);
Run setupQuery(CLI::App& command);
Run setupOpen(CLI::App& command);
Run setupCheck(CLI::App& command);
Run setupMerge(CLI::App& command);

namespace {

// Each row holds the word typed, its setup function and the command's use of an index; only verify
// gives a fourth value, the other rows keep its default.
constexpr CommandRow COMMANDS[] = {
    {"verify", setupVerify, OwnIndex::Existing, true},
    {"list", setupList, OwnIndex::Existing},
    {"find", setupFind, OwnIndex::Existing},
    {"add", setupAdd, OwnIndex::MayBeMade},
    {"edit", setupEdit, OwnIndex::Existing},
    {"delete", setupDelete, OwnIndex::Existing},
    {"sort", setupSort, OwnIndex::Existing},
    {"export", setupExport, OwnIndex::Existing},
    {"import", setupImport, OwnIndex::Output},
    {"query", setupQuery, OwnIndex::Existing},
    {"open", setupOpen, OwnIndex::Existing},
    {"check", setupCheck, OwnIndex::Existing},
    {"merge", setupMerge, OwnIndex::None},
};

}  // namespace

// The span points into a constant array of static storage, so it stays valid, and its length
// follows the rows.
std::span<const CommandRow> commandTable() { return COMMANDS; }

}  // namespace cli
