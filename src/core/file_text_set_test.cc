/*
 * Checks FileTextSet on real files, FIFOs, directories and devices: what read() returns or
 * refuses, that the texts outlast a move of the set, and which file changed() names once one has
 * been altered on disk. Two of the tests run tables of cases with the expected outcome beside the
 * input, and put the case name into their failure messages so that a broken row can be told apart.
 */
#include "core/file_text_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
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
  // The bound is inclusive: 4096 bytes pass under a limit of 4096, and one byte more is refused.
  write_test_file(dir.path() / "at", std::string(4096, 'x'));
  write_test_file(dir.path() / "over", std::string(4097, 'o'));
  // Nobody opens the FIFO for writing, so the read has to end with an empty text rather than wait
  // for a writer.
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
    // An empty error marks a row that must succeed. The std::get in the message below is evaluated
    // only when no set came back, so it cannot throw after a good read.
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
  // The address must be the same, not just the bytes: a text as short as "first" usually sits
  // inside the std::string object itself, so the view survives only because moving the vector
  // hands over its buffer and leaves the strings in place.
  EXPECT_EQ(moved.text(0).data(), first.data());
  EXPECT_EQ(moved.text(0), "first");
  EXPECT_EQ(moved.text(1), "second");
}

// Read again, each regular file must still hold its text, byte for byte:
// the first file that does not is told, whatever became of it.
TEST(FileTextSet, TellsTheFirstFileThatNoLongerHoldsItsText) {
  TempDir dir;
  const std::string text = "alpha beta gamma\n";
  std::string same_size = text;
  // Byte 6 is the b of beta. The length stays 17, so the size check passes and only the byte
  // comparison can notice.
  same_size[6] = 'B';
  const auto write = [](const fs::path& f, const std::string& bytes) { write_test_file(f, bytes); };
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> change;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"left alone", [](const fs::path&) {}, false},
      {"written again with the same bytes", [&](const fs::path& f) { write(f, text); }, false},
      {"replaced by a new file with the same bytes",
       [&](const fs::path& f) {
         // The path now names another file, but the comparison goes by content, so this counts as
         // unchanged.
         write(f.string() + ".new", text);
         fs::rename(f.string() + ".new", f);
       },
       false},
      {"cut", [](const fs::path& f) { fs::resize_file(f, 5); }, true},
      {"emptied", [](const fs::path& f) { fs::resize_file(f, 0); }, true},
      {"grown", [&](const fs::path& f) { write(f, text + "delta\n"); }, true},
      {"one byte written over", [&](const fs::path& f) { write(f, same_size); }, true},
      {"removed", [](const fs::path& f) { fs::remove(f); }, true},
      {"replaced by a directory",
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       true},
      {"replaced by a FIFO",
       [](const fs::path& f) {
         // changed() must not hang on the FIFO: it opens without blocking and then finds that this
         // is no regular file.
         fs::remove(f);
         ::mkfifo(f.c_str(), 0600);
       },
       true},
  };
  for (const Case& c : cases) {
    const fs::path first = dir.path() / "first";
    const fs::path second = dir.path() / "second";
    // An earlier row may have left a directory or a FIFO here, and opening a FIFO to write would
    // wait for a reader, so the place is cleared first.
    fs::remove_all(second);
    write(first, "kept\n");
    write(second, text);
    // A device gives what it gives once: it is not read again.
    const std::vector<fs::path> paths = {first, second, "/dev/null"};
    auto read = FileTextSet::read(paths, 1 << 20);
    auto* set = std::get_if<FileTextSet>(&read);
    ASSERT_NE(set, nullptr) << c.name;
    c.change(second);
    EXPECT_EQ(set->text(1), text) << c.name;
    // The file at index 0 is intact and the device at index 2 is not read again, so only index 1
    // can be named.
    EXPECT_EQ(set->changed(), c.changed ? std::optional<std::size_t>(1) : std::nullopt) << c.name;
  }
}

}  // namespace
}  // namespace wick
