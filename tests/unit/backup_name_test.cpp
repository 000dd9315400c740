// The backup's name beside a rewritten index: up to the bare name's first dot.
#include "core/backup_name.h"

#include <gtest/gtest.h>

namespace {

TEST(BackupName, TheBareNameUpToItsFirstDotThenBak) {
  const struct {
    const char* path;
    const char* backup;
  } cases[] = {
      {"web.idx", "web.bak"},
      {"/home/u/web.idx", "/home/u/web.bak"},
      {"/home/u/a.b.idx", "/home/u/a.bak"},
      {"/home/u/web", "/home/u/web.bak"},
      {"/home/dotted.dir/web", "/home/dotted.dir/web.bak"},  // a folder's dot is not the name's
      {"/home/u/.hidden", "/home/u/.bak"},
      {"web.", "web.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(backupName(c.path), c.backup) << c.path;
}

}  // namespace
