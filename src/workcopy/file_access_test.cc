#include "workcopy/file_access.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/testing/peak_memory.h"
#include "core/testing/temp_dir.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_system.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// A file of the working copy past the bound (a sparse file of gigabytes)
// is refused before it is read; one within it is read whole.
TEST(ReadRegularFile, FilesPastTheBoundAreRefusedUnread) {
  TempDir dir;
  make_sparse_file(dir.path() / "huge.toml", std::size_t{6} << 30);
  make_sparse_file(dir.path() / "over.toml", kWorkingCopyFileLimit + 1);
  write_test_file(dir.path() / "layer.toml", "name = \"web\"\n");
  struct Case {
    const char* name;
    std::string want;
  } cases[] = {
      {"huge.toml", "file is larger than 64 MiB"},
      {"over.toml", "file is larger than 64 MiB"},
      {"layer.toml", "name = \"web\"\n"},
  };
  for (const Case& c : cases) {
    const PeakRun run = run_measuring_peak([&] {
      auto got = read_regular_file(dir.path() / c.name, real_file_system());
      return got ? *got : got.error().to_string();
    });
    EXPECT_EQ(run.result, c.want) << c.name;
    EXPECT_LT(run.growth_bytes, peak_limit(0)) << c.name;
  }
  std::string reused = "old";
  ASSERT_FALSE(read_regular_file_into(dir.path() / "huge.toml", reused, real_file_system()).ok());
  EXPECT_TRUE(reused.empty());
}

// The bound is the largest file read, not the first refused: a file of
// exactly 64 MiB is read whole, by a read and by an update's look at it.
TEST(ReadRegularFile, AFileOfExactlyTheBoundIsRead) {
  TempDir dir;
  const fs::path exact = dir.path() / "exact.toml";
  make_sparse_file(exact, kWorkingCopyFileLimit);
  auto read = read_regular_file(exact, real_file_system());
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_EQ(read->size(), kWorkingCopyFileLimit);
  EXPECT_TRUE(check_regular_file(exact, real_file_system()).ok());
  auto look = look_at_target(exact, real_file_system());
  ASSERT_TRUE(look.ok()) << look.error().to_string();
  EXPECT_EQ(look->kind, TargetLook::Kind::File);
  EXPECT_EQ(look->bytes.size(), kWorkingCopyFileLimit);
}

// Opening a file as a read would finds the same failures, and a file that
// is there to read passes.
TEST(CheckRegularFile, FailsAsTheReadWould) {
  TempDir dir;
  make_sparse_file(dir.path() / "over.toml", kWorkingCopyFileLimit + 1);
  write_test_file(dir.path() / "layer.toml", "name = \"web\"\n");
  fs::create_directories(dir.path() / "dir.toml");
  for (const char* name : {"over.toml", "layer.toml", "dir.toml", "missing.toml"}) {
    const Status checked = check_regular_file(dir.path() / name, real_file_system());
    const auto read = read_regular_file(dir.path() / name, real_file_system());
    EXPECT_EQ(checked.ok(), read.ok()) << name;
    if (!checked && !read) EXPECT_EQ(checked.error().to_string(), read.error().to_string()) << name;
  }
  EXPECT_TRUE(check_regular_file(dir.path() / "layer.toml", real_file_system()));
}

}  // namespace
}  // namespace wick
