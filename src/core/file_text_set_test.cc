#include "core/file_text_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The set reads as read_file_within does, file by file, whatever the mix of
// kinds: each text exactly, the first failure with its index.
TEST(FileTextSet, ReadsEachFileAsTheBoundedReadDoes) {
  TempDir dir;
  write_test_file(dir.path() / "a", "alpha\n");
  write_test_file(dir.path() / "empty", "");
  write_test_file(dir.path() / "at", std::string(4096, 'x'));
  write_test_file(dir.path() / "over", std::string(4097, 'o'));
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::vector<fs::path> paths;
    std::vector<std::string> want;  // the texts, when all must pass
    std::size_t failed = 0;         // else the index that fails
    std::string error;
  };
  const std::vector<Case> cases = {
      {"regular files, one empty, one at the bound",
       {dir.path() / "a", dir.path() / "empty", dir.path() / "at", dir.path() / "a"},
       {"alpha\n", "", std::string(4096, 'x'), "alpha\n"}},
      {"a FIFO without writer beside files", {dir.path() / "a", dir.path() / "fifo"}, {"alpha\n", ""}},
      {"an endless device", {dir.path() / "a", "/dev/zero"}, {}, 1, "file is larger than 4096 bytes"},
      {"one byte over the bound", {dir.path() / "over"}, {}, 0, "file is larger than 4096 bytes"},
      {"missing after a good one",
       {dir.path() / "a", dir.path() / "missing"},
       {},
       1,
       "No such file or directory (os error 2)"},
      {"a directory", {dir.path()}, {}, 0, "Is a directory (os error 21)"},
      {"none", {}, {}},
  };
  for (const auto& c : cases) {
    auto read = FileTextSet::read(c.paths, 4096);
    if (c.error.empty()) {
      auto* set = std::get_if<FileTextSet>(&read);
      ASSERT_NE(set, nullptr) << c.name << ": " << std::get<FileTextSet::Failure>(read).error.to_string();
      for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(set->text(i), c.want[i]) << c.name << " #" << i;
      continue;
    }
    auto* failure = std::get_if<FileTextSet::Failure>(&read);
    ASSERT_NE(failure, nullptr) << c.name;
    EXPECT_EQ(failure->index, c.failed) << c.name;
    EXPECT_EQ(failure->error.to_string(), c.error) << c.name;
  }
}

// The texts belong to the set: moved, they stay where they were.
TEST(FileTextSet, TextsStayValidWhenTheSetMoves) {
  TempDir dir;
  write_test_file(dir.path() / "a", "first");
  write_test_file(dir.path() / "b", "second");
  const std::vector<fs::path> paths = {dir.path() / "a", dir.path() / "b"};
  auto read = FileTextSet::read(paths, 1024);
  FileTextSet set = std::move(std::get<FileTextSet>(read));
  const std::string_view first = set.text(0);
  FileTextSet moved;
  moved = std::move(set);
  EXPECT_EQ(moved.text(0).data(), first.data());
  EXPECT_EQ(moved.text(0), "first");
  EXPECT_EQ(moved.text(1), "second");
}

// A file cut short while mapped: its text reads as what is left, then zero
// bytes, the process lives on, and the set names the file.
TEST(FileTextSet, AFileTruncatedWhileMappedReadsAsZerosAndIsTold) {
  TempDir dir;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  write_test_file(dir.path() / "a", "kept");
  write_test_file(dir.path() / "b", std::string(3 * page, 'm'));
  const std::vector<fs::path> paths = {dir.path() / "a", dir.path() / "b"};
  auto read = FileTextSet::read(paths, 1 << 20);
  FileTextSet& set = std::get<FileTextSet>(read);
  EXPECT_EQ(set.truncated(), std::nullopt);
  fs::resize_file(dir.path() / "b", 100);
  const std::string seen(set.text(1));
  EXPECT_EQ(seen, std::string(100, 'm') + std::string(3 * page - 100, '\0'));
  EXPECT_EQ(set.truncated(), std::optional<std::size_t>(1));
  EXPECT_EQ(set.text(0), "kept");

  // A second set while the first lives reads its files into memory: the
  // signal has one guard.
  auto second = FileTextSet::read(paths, 1 << 20);
  EXPECT_EQ(std::get<FileTextSet>(second).text(1), std::string(100, 'm'));
}

// Cut within its last page, a file faults on nothing; the set still tells.
TEST(FileTextSet, AFileCutWithinItsLastPageIsTold) {
  TempDir dir;
  write_test_file(dir.path() / "a", std::string(100, 'a'));
  const std::vector<fs::path> paths = {dir.path() / "a"};
  auto read = FileTextSet::read(paths, 1 << 20);
  FileTextSet& set = std::get<FileTextSet>(read);
  EXPECT_EQ(set.truncated(), std::nullopt);
  fs::resize_file(dir.path() / "a", 50);
  EXPECT_EQ(set.truncated(), std::optional<std::size_t>(0));
}

}  // namespace
}  // namespace wick
