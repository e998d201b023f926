/*
 * Reads files through a test context whose start directory is a fresh temporary one, checking the
 * content on success and the exact message on failure.
 */
#include "commands/framework/command_file.h"

#include <fstream>

#include <gtest/gtest.h>

#include "commands/testing/test_context.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// The relative and the absolute argument must reach the same file. The failing cases pass a
// relative path, yet expect the joined one in the message.
TEST(CommandFile, JoinsToTheStartDirectoryAndNamesTheJoinedPathOnFailure) {
  TempDir temp;
  const std::filesystem::path& dir = temp.path();
  std::filesystem::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "value.txt", std::ios::binary) << "s3cret\n";

  TestContext t;
  t.ctx.cwd = dir;
  struct Case {
    const char* name;
    std::filesystem::path arg;
    std::string content;  // empty when the read fails
    std::string message;
  };
  const std::vector<Case> cases = {
      {"relative", "sub/value.txt", "s3cret\n", ""},
      {"absolute replaces the start directory", dir / "sub" / "value.txt", "s3cret\n", ""},
      {"missing, shown joined", "sub/missing.txt", "",
       (dir / "sub/missing.txt").string() + ": No such file or directory (os error 2)"},
      {"a directory", "sub", "", (dir / "sub").string() + ": Is a directory (os error 21)"},
  };
  for (const Case& c : cases) {
    auto bytes = read_command_file(t.ctx, c.arg);
    // Empty content marks a case that must fail, so an empty file that reads well can't be put in
    // this table as it stands.
    if (c.content.empty()) {
      ASSERT_FALSE(bytes) << c.name;
      EXPECT_EQ(bytes.error().to_string(), c.message) << c.name;
    } else {
      ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().to_string();
      EXPECT_EQ(*bytes, c.content) << c.name;
    }
  }
}

}  // namespace
}  // namespace wick
