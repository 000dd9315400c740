// verify beside another program that keeps replacing the index whole: each
// run reads one version of the file, never a mix of two.
#include <atomic>
#include <thread>

#include "cli_files.h"
#include "core/atomic_file.h"

using namespace clifiles;

namespace {

class ReaderBesideWriter : public CliFolder {};

TEST_F(ReaderBesideWriter, VerifyNeverSeesABadFileWhileAnotherReplacesIt) {
  // The shorter list is the first three entries of the longer, so a whole file has either 3 or 7
  // entries.
  std::vector<IndexEntry> shorter, longer;
  for (int i = 0; i < 7; ++i) {
    const IndexEntry e =
        entry("Site " + std::to_string(i), "http://site.example/" + std::to_string(i));
    if (i < 3) shorter.push_back(e);
    longer.push_back(e);
  }
  put("web.idx", shorter);
  std::atomic<bool> stop{false}, failed{false};
  std::thread other([&] {
    // The count is a bound that ends the thread even if stop is not seen; normally the flag ends
    // it.
    for (int i = 0; i < 1000000 && !stop; ++i) {
      if (!replaceFile(path("web.idx"), idx(i % 2 == 0 ? longer : shorter)).ok()) failed = true;
    }
  });
  for (int run = 0; run < 200; ++run) {
    const CliRun verify = cli({"verify", path("web.idx")});
    const bool whole = verify.out == path("web.idx") + ": ok, 3 entries\n" ||
                       verify.out == path("web.idx") + ": ok, 7 entries\n";
    if (verify.code != 0 || !whole) {
      // Records the failure without returning, because leaving the test with the thread still
      // joinable would terminate the program.
      ADD_FAILURE() << "run " << run << ": exit " << verify.code << ": " << verify.out
                    << verify.err;
      break;
    }
  }
  stop = true;
  // Joined before failed is read, so the last replacement is counted too.
  other.join();
  EXPECT_FALSE(failed);
}

}  // namespace
