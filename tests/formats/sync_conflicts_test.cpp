// The conflict copies of file-sync tools found beside an index, and the name
// of the file a merge keeps its undecided entries in.
#include "formats/sync_conflicts.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One row of the naming table: a file name, the index it is tested against, and whether the first
// must count as a conflict copy of the second.
struct NameCase {
  const char* name;
  const char* of;
  bool copy;
};

TEST(SyncConflicts, TheNamingOfTheCommonTools) {
  // In the rows that count, the tool's mark stands between stem and extension, or at the end when
  // the index has no extension. The refused rows each break one thing, such as another stem or
  // extension, an empty or spaced mark, text before the stem, or different letter case.
  const NameCase cases[] = {
      {"web.sync-conflict-20261225-101500-ABCDEFG.idx", "web.idx", true},
      {"web (conflicted copy 2026-12-25).idx", "web.idx", true},
      {"web (Ann's conflicted copy 2026-12-25).idx", "web.idx", true},
      {"web (conflicted copy 2026-12-25 101500).idx", "web.idx", true},
      {"email.sync-conflict-20261225-101500-ABCDEFG", "email", true},
      {"web.idx", "web.idx", false},
      {"web-conflicts.idx", "web.idx", false},
      {"web.bak", "web.idx", false},
      {"email.sync-conflict-20261225-101500-ABCDEFG.idx", "web.idx", false},
      {"web.sync-conflict-20261225-101500-ABCDEFG.txt", "web.idx", false},
      {"web.sync-conflict-.idx", "web.idx", false},
      {"web.sync-conflict-2026 x.idx", "web.idx", false},
      {"web (copy 2026-12-25).idx", "web.idx", false},
      {"myweb (conflicted copy 2026-12-25).idx", "web.idx", false},
      {"WEB (conflicted copy 2026-12-25).IDX", "web.idx", false},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(formats::isConflictCopyName(c.name, c.of), c.copy) << c.name << " of " << c.of;
  }
}

// The suffix goes before the last dot of the file name, so my.web.idx keeps its first dot. The dot
// in the folder sub.d is no extension, so the suffix lands at the end of web.
TEST(SyncConflicts, ConflictsFileSitsBesideTheIndex) {
  EXPECT_EQ(formats::conflictsFileName("web.idx"), "web-conflicts.idx");
  EXPECT_EQ(formats::conflictsFileName("/home/ann/my.web.idx"), "/home/ann/my.web-conflicts.idx");
  EXPECT_EQ(formats::conflictsFileName("sub.d/web"), "sub.d/web-conflicts");
}

// A fresh folder of the test's own, removed when it ends.
struct TemporaryFolder {
  TemporaryFolder() {
    // mkdtemp writes the chosen letters over the X's, so the pattern has to be a writable string.
    std::string pattern = (fs::temp_directory_path() / "linkdex_formats_XXXXXX").string();
    // On failure the path stays empty, which the test checks and the destructor relies on.
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~TemporaryFolder() {
    // With an error code, remove_all reports a file system failure there rather than throwing it
    // out of a destructor.
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  fs::path path;
};

TEST(SyncConflicts, FindsThePlainFilesBesideTheIndexInNameOrder) {
  const TemporaryFolder folder;
  // With an empty path the folder below would become a relative "indexes" in the working
  // directory.
  ASSERT_FALSE(folder.path.empty());
  const fs::path dir = folder.path / "indexes";
  fs::create_directory(dir);
  for (const char* name : {"web.idx", "web (conflicted copy 2026-12-25).idx",
                           "web.sync-conflict-20261225-101500-ABCDEFG.idx", "web-conflicts.idx",
                           "email.sync-conflict-20261225-101500-ABCDEFG.idx"}) {
    std::ofstream(dir / name) << "x";
  }
  // A folder and a symbolic link get names that pass the name test, yet neither may be found: a
  // copy has to be a plain file.
  fs::create_directory(dir / "web.sync-conflict-20261225-101501-ABCDEFG.idx");
  fs::create_symlink(dir / "web.idx", dir / "web.sync-conflict-20261225-101502-ABCDEFG.idx");
  const Result<std::vector<std::string>> found =
      formats::findConflictCopies((dir / "web.idx").string());
  ASSERT_TRUE(found.ok());
  // The order is by character: the space after "web" sorts before the dot.
  EXPECT_EQ(found.value(), (std::vector<std::string>{
                               (dir / "web (conflicted copy 2026-12-25).idx").string(),
                               (dir / "web.sync-conflict-20261225-101500-ABCDEFG.idx").string()}));
  // A folder that does not exist is an error, not an empty list.
  const Result<std::vector<std::string>> missing =
      formats::findConflictCopies((dir / "none" / "web.idx").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, ErrorKind::CannotOpen);
}

}  // namespace
