// Splitting and cleaning paths by their text.
#include "core/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <string>

// Checks the path helpers in two groups. Splitting, joining and cleaning are tried on plain
// strings, while isFolder, existingAncestor and volumeTop ask the file system and are tried in a
// fresh temporary folder that each test removes at its end. The volume check also needs the right
// to mount a tmpfs and is reported as skipped without it.
TEST(Paths, AFolderAndABareNameMakeThePathAgain) {
  const struct {
    const char* path;
    const char* folder;
    const char* bare;
  } cases[] = {
      {"/home/ann/web.idx", "/home/ann", "web.idx"},
      {"/web.idx", "/", "web.idx"},
      {"web.idx", ".", "web.idx"},
      {"/home/ann/", "/home/ann", ""},
      {"/", "/", ""},
      {"", ".", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderOf(c.path), c.folder);
    EXPECT_EQ(bareFileName(c.path), c.bare);
  }
  // A folder that already ends in a separator, the root included, gets no second one.
  EXPECT_EQ(inFolder("/", "web.idx"), "/web.idx");
  EXPECT_EQ(inFolder("/home/ann", "web.idx"), "/home/ann/web.idx");
  EXPECT_EQ(inFolder("/home/ann/", "web.idx"), "/home/ann/web.idx");
  EXPECT_EQ(inFolder(".", "web.idx"), "./web.idx");
}

TEST(Paths, CleaningLeavesOneAbsolutePathWithoutDotsOrDoubledSeparators) {
  const struct {
    const char* path;
    const char* base;
    const char* clean;
  } cases[] = {
      {"/a/b", "/x", "/a/b"},
      {"b/c", "/a", "/a/b/c"},
      {"b", "/", "/b"},
      {"", "/a", "/a"},
      {"./b//c/./", "/a", "/a/b/c"},
      {"../c", "/a/b", "/a/c"},
      {"/../../c", "/a", "/c"},  // nothing above the root
      {"..", "/", "/"},
      {"b", "", "/b"},  // no base: from the root
      {"/a/..b/...", "/", "/a/..b/..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " from " + c.base);
    // A relative path is put behind the base before the dots are resolved: "../c" from /a/b
    // becomes /a/b/../c and then /a/c. Names such as "..b" and "..." are ordinary names.
    EXPECT_EQ(cleanPath(c.path, c.base), c.clean);
  }
}

TEST(Paths, IsFolderFollowsLinksAndRefusesFiles) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "linkdex_paths_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string itself, so dir may be set only after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::create_directory(dir / "sub");
  { std::ofstream(dir / "file.idx") << "x"; }
  // The link names a folder, so it must count as one; remove_all later deletes the link without
  // following it.
  fs::create_directory_symlink(dir / "sub", dir / "link");
  EXPECT_TRUE(isFolder(dir.string()));
  EXPECT_TRUE(isFolder((dir / "sub").string()));
  EXPECT_TRUE(isFolder((dir / "link").string()));
  EXPECT_FALSE(isFolder((dir / "file.idx").string()));
  EXPECT_FALSE(isFolder((dir / "missing").string()));
  EXPECT_FALSE(isFolder(""));
  fs::remove_all(dir);
}

TEST(Paths, TheClimbsStopAtWhatExistsAndAtTheVolumesTop) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "linkdex_paths_XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::create_directory(dir / "sub");
  // Two missing levels are climbed, from deeper over missing to sub, which exists.
  EXPECT_EQ(existingAncestor((dir / "sub" / "missing" / "deeper").string()),
            (dir / "sub").string());
  EXPECT_EQ(existingAncestor((dir / "sub").string()), (dir / "sub").string());
  EXPECT_EQ(existingAncestor("/"), "/");
  EXPECT_EQ(volumeTop("/"), "/");

  const fs::path mount = dir / "volume";
  fs::create_directory(mount);
  // Mounting usually needs root, so a failure here is no test failure; it only leaves out the
  // checks that depend on the mount.
  const bool mounted = ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") == 0;
  if (mounted) {
    fs::create_directories(mount / "a" / "b");
    // Both answers are taken while the tmpfs is mounted and compared after it is unmounted. The
    // mount has to be gone before remove_all, which could not delete a folder still in use as a
    // mount point.
    const std::string top = volumeTop((mount / "a" / "b").string());
    const std::string above = volumeTop(dir.string());
    ::umount(mount.c_str());
    // The climb from a/b ends at the mount point itself, while dir, one level above it, belongs to
    // another volume.
    EXPECT_EQ(top, mount.string());
    EXPECT_NE(above, mount.string());
  }
  fs::remove_all(dir);
  // GTEST_SKIP leaves the test at once, so it has to come after the clean-up.
  if (!mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
}
