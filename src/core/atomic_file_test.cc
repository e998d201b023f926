#include "core/atomic_file.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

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

TEST_F(AtomicFileTest, BatchFailureNamesItsTargetAndStopsThere) {
  const auto a = dir_ / "a.toml";
  const auto taken = dir_ / "taken";
  const auto c = dir_ / "c.toml";
  std::filesystem::create_directories(taken / "inside");
  AtomicFileBatch batch;
  ASSERT_TRUE(batch.stage(a, "new a").ok());
  ASSERT_TRUE(batch.stage(taken, "x").ok());
  ASSERT_TRUE(batch.stage(c, "new c").ok());
  const Status committed = batch.commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(committed.error().to_string(), "Is a directory (os error 21)");
  ASSERT_TRUE(batch.failed_target());
  EXPECT_EQ(*batch.failed_target(), taken);
  // Staging order: the file before is in place, the one after is not.
  EXPECT_EQ(read(a), "new a");
  EXPECT_FALSE(std::filesystem::exists(c));
}

TEST_F(AtomicFileTest, KilledBatchLeavesEachFileOldOrNew) {
  // Files in two directories, committed over and over with whole old or
  // whole new contents, killed at some moment of it.
  std::filesystem::create_directories(dir_ / "sub");
  std::vector<std::filesystem::path> targets;
  for (int i = 0; i < 20; ++i) targets.push_back(dir_ / (i % 2 ? "sub" : "") / ("f" + std::to_string(i) + ".toml"));
  const std::string old_text(64 << 10, 'o');
  const std::string new_text(64 << 10, 'n');
  for (const auto& t : targets) ASSERT_TRUE(replace_file_atomically(t, old_text).ok());
  for (int round = 0; round < 4; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool fresh = true;; fresh = !fresh) {
        AtomicFileBatch batch;
        for (const auto& t : targets) (void)batch.stage(t, fresh ? new_text : old_text);
        (void)batch.commit();
      }
    }
    ::usleep(30000 + round * 11000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const auto& t : targets) {
      const std::string now = read(t);
      EXPECT_TRUE(now == old_text || now == new_text) << t << " in round " << round << ": " << now.size() << " bytes";
    }
  }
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
}

}  // namespace
}  // namespace wick
