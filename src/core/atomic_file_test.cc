#include "core/atomic_file.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/file_lock.h"

namespace wick {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "wick-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t mode_of(const std::filesystem::path& path) {
    struct stat st;
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }

  std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, ModesNewOldAndGiven) {
  const auto target = dir_ / "f.toml";
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(replace_file_atomically(target, "one").ok());
  EXPECT_EQ(mode_of(target), 0644u);
  ::chmod(target.c_str(), 0600);
  ASSERT_TRUE(replace_file_atomically(target, "two").ok());
  EXPECT_EQ(read(target), "two");
  EXPECT_EQ(mode_of(target), 0600u);
  ASSERT_TRUE(replace_file_atomically(target, "three", 0640).ok());
  EXPECT_EQ(mode_of(target), 0640u);
  ::umask(mask);
  EXPECT_EQ(names(), std::vector<std::string>{"f.toml"});
}

TEST_F(AtomicFileTest, FailureLeavesTheTargetAndNoTemporaryFile) {
  const auto target = dir_ / "d";
  std::filesystem::create_directories(target / "inside");
  auto status = replace_file_atomically(target, "x");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().to_string(), "Is a directory (os error 21)");
  EXPECT_EQ(names(), std::vector<std::string>{"d"});
  auto missing = replace_file_atomically(dir_ / "no/such/f", "x");
  EXPECT_FALSE(missing.ok());
}

TEST_F(AtomicFileTest, BatchReplacesOnlyOnCommit) {
  const auto a = dir_ / "a.toml";
  const auto b = dir_ / "b.toml";
  ASSERT_TRUE(replace_file_atomically(a, "old a", 0640).ok());
  {
    AtomicFileBatch batch;
    ASSERT_TRUE(batch.stage(a, "new a").ok());
    ASSERT_TRUE(batch.stage(b, "new b").ok());
    EXPECT_EQ(read(a), "old a");
    EXPECT_FALSE(std::filesystem::exists(b));
  }
  EXPECT_EQ(names(), std::vector<std::string>{"a.toml"});

  AtomicFileBatch batch;
  ASSERT_TRUE(batch.stage(a, "new a").ok());
  ASSERT_TRUE(batch.stage(b, "new b").ok());
  ASSERT_TRUE(batch.commit().ok());
  EXPECT_EQ(read(a), "new a");
  EXPECT_EQ(read(b), "new b");
  EXPECT_EQ(mode_of(a), 0640u);
  EXPECT_EQ(names(), (std::vector<std::string>{"a.toml", "b.toml"}));
}

TEST_F(AtomicFileTest, KilledWriterLeavesOldOrNew) {
  const auto target = dir_ / "f.toml";
  const std::string old_text(1 << 20, 'o');
  const std::string new_text(1 << 20, 'n');
  ASSERT_TRUE(replace_file_atomically(target, old_text).ok());
  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        (void)replace_file_atomically(target, new_text);
        (void)replace_file_atomically(target, old_text);
      }
    }
    ::usleep(20000 + round * 7000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const std::string now = read(target);
    EXPECT_TRUE(now == old_text || now == new_text) << "round " << round << ": " << now.size() << " bytes";
  }
  // The next writer of the file removes what the killed ones left.
  ASSERT_TRUE(replace_file_atomically(target, new_text).ok());
  EXPECT_EQ(names(), std::vector<std::string>{"f.toml"});
}

TEST_F(AtomicFileTest, AWriterRemovesTheLeftoversOfItsOwnTargetOnly) {
  struct Case {
    std::string name;
    bool removed;
  };
  const std::vector<Case> cases = {
      {".f.toml.abcdefghij12.tmp", true},
      {".f.toml.000000000000.tmp", true},
      {".f.toml.ABCDEFGHIJ12.tmp", false},   // not a suffix we make
      {".f.toml.abcdefghij1.tmp", false},    // one short
      {".f.toml.abcdefghij123.tmp", false},  // one long
      {".g.toml.abcdefghij12.tmp", false},   // another file's
      {".f.tomlx.abcdefghij12.tmp", false},
      {"f.toml.abcdefghij12.tmp", false},
      {".f.toml.abcdefghij12.tmpx", false},
  };
  for (const Case& c : cases) std::ofstream(dir_ / c.name) << "left";
  std::filesystem::create_directory(dir_ / ".f.toml.directory12.tmp");
  ASSERT_TRUE(replace_file_atomically(dir_ / "f.toml", "new").ok());
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / ".f.toml.directory12.tmp"));
  EXPECT_TRUE(is_temporary_of(".f.toml.abcdefghij12.tmp", "f.toml"));
  EXPECT_FALSE(is_temporary_of(".f.toml.abcdefghij12.tmp", ""));
}

// A writer that cannot lock the directory may not know whether a temporary
// file is still being filled, and removes none.
TEST_F(AtomicFileTest, WithoutTheDirectoryLockNothingIsRemoved) {
  std::ofstream(dir_ / ".f.toml.abcdefghij12.tmp") << "left";
  std::optional<FileLock> other = FileLock::lock_directory(dir_, std::chrono::milliseconds(0));
  ASSERT_TRUE(other.has_value());
  ASSERT_TRUE(replace_file_atomically(dir_ / "f.toml", "new").ok());
  EXPECT_EQ(read(dir_ / "f.toml"), "new");
  EXPECT_TRUE(std::filesystem::exists(dir_ / ".f.toml.abcdefghij12.tmp"));
}

}  // namespace
}  // namespace wick
