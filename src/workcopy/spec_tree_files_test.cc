/*
 * Runs the scan, write and remove functions against real files in scratch directories, with the
 * real file system behind them. The scan tests cover what is left out and how unreadable entries
 * are reported. The write and remove tests check the disk afterwards as well as the returned
 * status, since a refused call must leave the targets of links untouched and a successful removal
 * must stop its climb at the right directory.
 */
#include "workcopy/spec_tree_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

using testing::ScratchDir;

TEST(SpecTreeFilesTest, ScanTakesSpecFilesOnly) {
  ScratchDir dir;
  dir.write("layers/a.toml", "A");
  dir.write("routes/deep/b.toml", "B");
  dir.write("x.toml", "X");
  // Each name fails for a reason of its own or at another depth: a wrong or upper-case extension,
  // a leading dot on the file or on a directory above it, a backslash, or a tab character ("\t"
  // followed by "here").
  for (const char* skipped : {"notes.txt", "a.TOML", ".hidden.toml", "layers/.old/a.toml", ".toml",
                              ".glimmerwick/base/layers/a.toml", "layers/back\\slash.toml", "layers/tab\there.toml"}) {
    dir.write(skipped, "skipped");
  }
  std::filesystem::create_symlink(dir / "x.toml", dir / "link.toml");
  // If the walk followed this link, "layers/a.toml" would turn up a second time as
  // "linked/a.toml".
  std::filesystem::create_directory_symlink(dir / "layers", dir / "linked");
  // Opening a FIFO for reading can block until a writer comes, so a scan that did not skip it
  // could hang here.
  ASSERT_EQ(::mkfifo((dir / "pipe.toml").c_str(), 0600), 0);
  // A directory may carry a spec file's name; being empty, it must add nothing to the tree.
  std::filesystem::create_directories(dir / "dir.toml");

  auto tree = scan_spec_tree(dir.path(), real_file_system());
  ASSERT_TRUE(tree.ok()) << tree.error().to_string();
  EXPECT_EQ(*tree, (SpecTree{{"layers/a.toml", "A"}, {"routes/deep/b.toml", "B"}, {"x.toml", "X"}}));

  auto missing = scan_spec_tree(dir / "nothing", real_file_system());
  ASSERT_TRUE(missing.ok());
  EXPECT_TRUE(missing->empty());
}

TEST(SpecTreeFilesTest, ScanReportsUnreadableFilesAndDirectories) {
  // Permission bits do not stop root, so the expected failures would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads anything";
  ScratchDir dir;
  dir.write("a.toml", "A");
  ::chmod((dir / "a.toml").c_str(), 0);
  auto file = scan_spec_tree(dir.path(), real_file_system());
  ASSERT_FALSE(file.ok());
  EXPECT_EQ(file.error().to_string(), "reading " + (dir / "a.toml").string() + ": Permission denied (os error 13)");

  ScratchDir other;
  std::filesystem::create_directories(other / "layers");
  ::chmod((other / "layers").c_str(), 0);
  auto listing = scan_spec_tree(other.path(), real_file_system());
  ASSERT_FALSE(listing.ok());
  // The 8 is the length of "reading "; the comparison stops after the path and leaves the system's
  // reason open.
  EXPECT_EQ(listing.error().to_string().substr(0, 8 + (other / "layers").string().size()),
            "reading " + (other / "layers").string());
}

TEST(SpecTreeFilesTest, WriteTreeFileMakesDirectoriesAndKeepsTheMode) {
  ScratchDir dir;
  ASSERT_TRUE(write_tree_file(dir.path(), "templates/x/y.toml", "one", real_file_system()).ok());
  EXPECT_EQ(dir.read("templates/x/y.toml"), "one");
  ::chmod((dir / "templates/x/y.toml").c_str(), 0640);
  // The second write meets an existing file, whose mode 0640, set just before, must survive the
  // replacement.
  ASSERT_TRUE(write_tree_file(dir.path(), "templates/x/y.toml", "two", real_file_system()).ok());
  EXPECT_EQ(dir.read("templates/x/y.toml"), "two");
  struct stat st;
  ASSERT_EQ(::stat((dir / "templates/x/y.toml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file stays behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "templates/x")) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(SpecTreeFilesTest, WritesRefuseSymbolicLinks) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "outside");
  std::filesystem::create_directories(dir / "root");
  std::filesystem::create_directory_symlink(dir / "outside", dir / "root/layers");
  dir.write("outside/t.toml", "target");
  std::filesystem::create_symlink(dir / "outside/t.toml", dir / "root/file.toml");
  struct Case {
    std::string path;
    std::string link;
  };
  // The first link is a directory on the way to the file, the second is the file itself; the error
  // names the link, not the path asked for.
  const std::vector<Case> cases = {{"layers/a.toml", "root/layers"}, {"file.toml", "root/file.toml"}};
  for (const auto& c : cases) {
    auto write = write_tree_file(dir / "root", c.path, "x", real_file_system());
    ASSERT_FALSE(write.ok()) << c.path;
    EXPECT_EQ(write.error().to_string(), (dir / c.link).string() + " is a symbolic link");
    auto remove = remove_tree_file(dir / "root", c.path, real_file_system());
    ASSERT_FALSE(remove.ok()) << c.path;
    EXPECT_EQ(remove.error().to_string(), (dir / c.link).string() + " is a symbolic link");
  }
  // Neither call reached through the links: no file was made in "outside", and the linked file
  // keeps its content.
  EXPECT_FALSE(dir.exists("outside/a.toml"));
  EXPECT_EQ(dir.read("outside/t.toml"), "target");
}

TEST(SpecTreeFilesTest, RemoveTreeFileClimbsEmptiedDirectories) {
  ScratchDir dir;
  dir.write("root/layers/a/b.toml", "x");
  ASSERT_TRUE(remove_tree_file(dir / "root", "layers/a/b.toml", real_file_system()).ok());
  // With its only file gone, "layers/a" goes first and then "layers"; "root" is now empty too but
  // stays.
  EXPECT_FALSE(dir.exists("root/layers"));
  EXPECT_TRUE(dir.exists("root"));

  dir.write("root/layers/a/b.toml", "x");
  // This file keeps "layers" from being empty, so the climb ends after removing "layers/a".
  dir.write("root/layers/README", "stays");
  ASSERT_TRUE(remove_tree_file(dir / "root", "layers/a/b.toml", real_file_system()).ok());
  EXPECT_FALSE(dir.exists("root/layers/a"));
  EXPECT_TRUE(dir.exists("root/layers/README"));

  // The file to remove never existed, yet the call succeeds and still clears "empty/sub" and then
  // "empty".
  std::filesystem::create_directories(dir / "root/empty/sub");
  ASSERT_TRUE(remove_tree_file(dir / "root", "empty/sub/gone.toml", real_file_system()).ok());
  EXPECT_FALSE(dir.exists("root/empty"));

  // An existing entry that is not a regular file is an error, unlike a missing one, even when it
  // is an empty directory.
  std::filesystem::create_directories(dir / "root/dir.toml");
  auto directory = remove_tree_file(dir / "root", "dir.toml", real_file_system());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().to_string(), (dir / "root/dir.toml").string() + " is not a regular file");
}

}  // namespace
}  // namespace wick
