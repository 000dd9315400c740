// check: every web address asked of its server; the dead and moved listed.
#include "cli/check.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/commands/command.h"
#include "cli/exit_codes.h"
#include "cli/index_file.h"
#include "cli/output.h"
#include "core/listing.h"
#include "formats/json.h"

namespace cli {

namespace {

// The check's own defaults come from CheckOptions. The help texts below repeat them as plain
// words, so a changed default has to be changed there too.
struct CheckCommandOptions {
  std::string file;
  CheckOptions check;
  bool json = false;
};

// Lists only dead and moved links, while the closing note counts every link checked.
int check(const CheckCommandOptions& o) {
  const std::string& path = o.file;
  const bool json = o.json;
  const std::vector<IndexEntry> entries = loadIndex(path, Use::Read);
  const std::vector<LinkResult> results = checkLinks(entries, o.check);
  std::size_t dead = 0, moved = 0;
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  std::string text;
  for (const LinkResult& r : results) {
    if (!r.dead && !r.moved) continue;
    dead += r.dead ? 1 : 0;
    moved += r.moved ? 1 : 0;
    // The first answer's status is shown, not the last: a link that answers 301 and then 404 is
    // listed as "dead 301" with both addresses. A transfer error takes the status's place in the
    // text.
    const std::string status = !r.error.empty() ? r.error : std::to_string(r.status);
    if (json) {
      // Here status stays a number and the error gets a key of its own, present only when there is
      // one. The ordered type keeps the keys in this order.
      nlohmann::ordered_json item = {{"number", r.number},
                                     {"address", r.address},
                                     {"result", r.dead ? "dead" : "moved"},
                                     {"status", r.status},
                                     {"final_status", r.finalStatus},
                                     {"final_address", r.finalAddress}};
      if (!r.error.empty()) item["error"] = r.error;
      array.push_back(item);
    } else {
      text += numberedLine(r.number, "") + (r.dead ? "dead " : "moved ") + status + " " +
              r.address + (r.finalAddress != r.address ? " -> " + r.finalAddress : "") + "\n";
    }
  }
  out(json ? formats::jsonText(array) : text);
  note(std::to_string(results.size()) + " links checked: " + std::to_string(dead) + " dead, " +
       std::to_string(moved) + " moved");
  // Moved links alone still count as success; one dead link is enough for the other exit code.
  return dead > 0 ? EXIT_NOTHING : EXIT_DONE;
}

}  // namespace

Run setupCheck(CLI::App& command) {
  auto o = std::make_shared<CheckCommandOptions>();
  command.description(
      "Ask the server of every http or https address (HEAD, then GET when HEAD is "
      "refused; at most 10 redirects) and list each dead or moved link: item number, "
      "dead or moved, status or error, address -> final address. Exit 1 when any link "
      "is dead.");
  addIndexFile(command, o->file);
  // The lower limit of 1 matters, as the value also becomes curl's connection limit, where 0 means
  // no limit.
  command.add_option("--jobs", o->check.jobs, "Links asked at once (default 64)")
      ->check(CLI::Range(1, 1000));
  command
      .add_option("--timeout", o->check.timeoutSeconds, "Seconds one link may take (default 10)")
      ->check(CLI::Range(0.1, 3600.0));
  command.add_flag("--json", o->json,
                   "A JSON array: number, address, result, status, final_status, "
                   "final_address, error");
  return [o] { return check(*o); };
}

}  // namespace cli
