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

namespace cli {

namespace {

struct VerifyOptions {
  std::vector<std::string> files;
};

int verify(const VerifyOptions& o) {
  int code = EXIT_DONE;
  for (const std::string& path : o.files) {
    const Result<IdxFile> read = readIdxChecked(path, INDEX_SLOTS);
    if (!read) {
      note(errorText(read.error()));
      code = EXIT_ERROR;
      continue;
    }
    const IdxFile& file = read.value();
    if (file.check.problem == IdxProblem::None) {
      out(path + ": ok, " + std::to_string(file.check.entries) + " entries\n");
    } else {
      out(path + ": " + describeProblem(file.check) + "\n");
      code = std::max(code, EXIT_NOTHING);
    }
  }
  return code;
}

}  // namespace

Run setupVerify(CLI::App& command) {
  auto o = std::make_shared<VerifyOptions>();
  command.description(
      "Read each FILE by the program's rules: \"FILE: ok, N entries\", or the first bad "
      "line with its number and why. Exit 1 when any file is bad, 2 when one cannot be read.");
  command.add_option("FILE", o->files, "IDX files")->required();
  return [o] { return verify(*o); };
}

}  // namespace cli
