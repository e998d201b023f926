/*
 * Runs write_private_file against real directories and looks at what is left on disk: contents,
 * modes and the absence of a ".tmp" file. Two tests cover success, for a new path and an existing
 * one. The other two make the write fail, once through the target and once through its directory.
 */
#include "core/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// Permission bits with setuid, setgid and sticky; 0 when stat fails, so a missing file cannot
// match an expected mode.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(WritePrivateFile, CreatesPrivateDirectoriesAndFileWhateverTheUmask) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "a" / "b" / "secret.env";
  // A umask of 0 masks nothing, so the 0700 of the directories has to come from the code. The old
  // umask is restored before an ASSERT can end the test.
  mode_t old = ::umask(0);
  Status written = write_private_file(path, "TOKEN=x\n", 0640);
  ::umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_test_file(path), "TOKEN=x\n");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(mode_of(dir.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(dir.path() / "a" / "b"), 0700u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(WritePrivateFile, ReplacesTargetAndLeftoverTemporaryFile) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "config.toml";
  write_test_file(path, "old");
  // Stands in for an interrupted write; it must be gone afterwards, not reused.
  write_test_file(path.string() + ".tmp", "half-written token");
  ::chmod((path.string() + ".tmp").c_str(), 0644);
  ASSERT_TRUE(write_private_file(path, "new", 0600));
  EXPECT_EQ(read_test_file(path), "new");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(WritePrivateFile, FailedMoveLeavesTargetAndNoTemporaryFile) {
  TempDir dir;
  // A directory in the target's place cannot be replaced by a file.
  std::filesystem::path path = dir.path() / "config.toml";
  std::filesystem::create_directory(path);
  write_test_file(path / "keep", "x");
  Status written = write_private_file(path, "token", 0600);
  ASSERT_FALSE(written);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(WritePrivateFile, UnwritableDirectoryFailsWithTheSystemsMessage) {
  // Root bypasses permission bits, so the write would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  std::filesystem::path locked = dir.path() / "locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0500);
  // With 0500 the directory is found but takes no new entries, so the write fails with EACCES, 13
  // on Linux.
  Status written = write_private_file(locked / "config.toml", "token", 0600);
  ::chmod(locked.c_str(), 0700);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().to_string(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace wick
