/*
 * Checks which paths MappedFile::open maps and which it declines, then that a mapping outlives a
 * move. Files are made in a temporary directory, and the mapped text is compared with what was
 * written.
 */
#include "core/mapped_file.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Regular files that are not empty are mapped whole; for anything else the
// caller reads the file, and learns why it cannot from that read.
TEST(MappedFile, MapsRegularFilesOnly) {
  TempDir dir;
  // Longer than 64 KiB, so the mapping spans several pages even where a page is that large.
  const std::string text = "a\0b" + std::string(70000, 'x');
  write_test_file(dir.path() / "module.txt", text);
  write_test_file(dir.path() / "empty.txt", "");
  // The pipe has no writer, so an open that waited for one would hang the test here.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    fs::path path;
    bool mapped;
    std::size_t max_bytes = static_cast<std::size_t>(-1);
  };
  // The bound is inclusive: a limit of text.size() maps the file, one byte less does not.
  const Case cases[] = {
      {"a regular file", dir.path() / "module.txt", true},
      {"a regular file at its bound", dir.path() / "module.txt", true, text.size()},
      {"a regular file past its bound: left to the bounded read", dir.path() / "module.txt", false,
       text.size() - 1},
      {"an empty file", dir.path() / "empty.txt", false},
      {"a directory", dir.path(), false},
      {"a pipe, not waited for", dir.path() / "fifo", false},
      {"a missing file", dir.path() / "missing.txt", false},
  };
  for (const Case& c : cases) {
    const auto file = MappedFile::open(c.path, c.max_bytes);
    ASSERT_EQ(file.has_value(), c.mapped) << c.name;
    if (file) {
      EXPECT_EQ(file->text(), text) << c.name;
    }
  }
}

TEST(MappedFile, MovedMappingStaysValid) {
  TempDir dir;
  write_test_file(dir.path() / "f", "module text");
  auto first = MappedFile::open(dir.path() / "f");
  ASSERT_TRUE(first);
  MappedFile moved = std::move(*first);
  EXPECT_EQ(moved.text(), "module text");
  // The optional still holds an object after the move, but one with a null pointer and size 0,
  // which its destructor leaves alone.
  EXPECT_TRUE(first->text().empty());
  // Self-assignment must do nothing: without the check in operator=, the pages would be unmapped
  // while still pointed to.
  moved = std::move(moved);
  EXPECT_EQ(moved.text(), "module text");
}

}  // namespace
}  // namespace wick
