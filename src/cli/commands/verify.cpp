// verify: each file read by the program's rules, ok or its first bad line.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/idx_check.h"
#include "formats/json.h"

namespace cli {

namespace {

struct VerifyOptions {
  std::vector<std::string> files;
  bool json = false;
};

// Files are judged one by one and a bad one does not stop the rest; the exit code ends as the
// worst result met.
int verify(const VerifyOptions& o) {
  int code = EXIT_DONE;
  nlohmann::ordered_json report = nlohmann::ordered_json::array();
  for (const std::string& path : o.files) {
    const Result<IdxFile> read = readIdxChecked(path, INDEX_SLOTS);
    if (!read) {
      const std::string error = errorText(read.error());
      note(error);
      // An unreadable file gets an error key in place of entries, line and problem, as there is no
      // check result to take them from.
      report.push_back({{"file", path}, {"ok", false}, {"error", error}});
      code = EXIT_ERROR;
      continue;
    }
    const IdxFile& file = read.value();
    const bool ok = file.check.problem == IdxProblem::None;
    // The maximum keeps an earlier 2: an unreadable file followed by one with a bad line still
    // ends with 2, not 1.
    if (!ok) code = std::max(code, EXIT_NOTHING);
    if (o.json) {
      // A file that was read has the same five keys whether ok or not, line and problem being null
      // when ok. Both arms of each choice are wrapped in the JSON type because nullptr and a
      // number or string have no common type.
      report.push_back(
          {{"file", path},
           {"ok", ok},
           {"entries", file.check.entries},
           {"line", ok ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(file.check.line)},
           {"problem", ok ? nlohmann::ordered_json(nullptr)
                          : nlohmann::ordered_json(describeProblem(file.check))}});
    } else if (ok) {
      out(path + ": ok, " + std::to_string(file.check.entries) + " entries\n");
    } else {
      out(path + ": " + describeProblem(file.check) + "\n");
    }
  }
  // Printed once after the loop, so that the output is a single array.
  if (o.json) out(formats::jsonText(report));
  return code;
}

}  // namespace

Run setupVerify(CLI::App& command) {
  auto o = std::make_shared<VerifyOptions>();
  command.description(
      "Read each FILE by the program's rules: \"FILE: ok, N entries\", or the first bad "
      "line with its number and why. Exit 1 when any file is bad, 2 when one cannot be read.");
  command.add_option("FILE", o->files, "IDX files")->required();
  command.add_flag("--json", o->json,
                   "A JSON array, one object a file: file, ok, entries, line, problem (or error)");
  return [o] { return verify(*o); };
}

}  // namespace cli
