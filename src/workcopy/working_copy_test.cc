/*
 * Exercises finding a working copy by walking up from a directory to the nearest marker file, and
 * writing that marker back. Each test builds its own tree in a scratch directory and runs against
 * the real file system, so links and permission bits behave as the operating system makes them.
 * What one call writes is read back through the other, which ties the two formats together.
 */
#include "workcopy/working_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

constexpr const char* kMarker = ".glimmerwick/base.json";

TEST(WorkingCopyTest, FindsTheNearestMarker) {
  ScratchDir dir;
  dir.write(std::string("outer/") + kMarker, R"({"revision": 1})");
  dir.write(std::string("outer/inner/") + kMarker, R"({"revision": 2})");
  std::filesystem::create_directories(dir / "outer/inner/deep/er");
  std::filesystem::create_directories(dir / "outer/side/.glimmerwick/base.json");  // a directory: no marker

  struct Case {
    std::string start;
    // The empty root makes the loop stop after checking that nothing was found, so that row's
    // revision of 0 is never compared.
    std::string root;  // "" for none
    std::int64_t revision;
  };
  const std::vector<Case> cases = {
      {"outer/inner/deep/er", "outer/inner", 2},
      {"outer/inner", "outer/inner", 2},
      {"outer/side", "outer", 1},
      {"outer", "outer", 1},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    auto got = find_working_copy(dir / c.start, real_file_system());
    ASSERT_TRUE(got.ok()) << c.start << ": " << got.error().to_string();
    if (c.root.empty()) {
      EXPECT_FALSE(got->has_value()) << c.start;
      continue;
    }
    ASSERT_TRUE(got->has_value()) << c.start;
    EXPECT_EQ((*got)->root, dir / c.root) << c.start;
    EXPECT_EQ((*got)->base.revision, c.revision) << c.start;
  }
}

TEST(WorkingCopyTest, BadMarkersStopTheWalk) {
  ScratchDir dir;
  dir.write(kMarker, R"({"revision": 1})");
  // The parent holds a good marker at revision 1, so a walk that skipped the damaged one would
  // succeed with the wrong root instead of failing.
  dir.write(std::string("sub/") + kMarker, "{\"revision\": 1}x");
  auto corrupt = find_working_copy(dir / "sub", real_file_system());
  ASSERT_FALSE(corrupt.ok());
  EXPECT_EQ(corrupt.error().to_string(), "reading " + (dir / "sub" / kMarker).string() + ": trailing characters");

  // Root ignores permission bits, so mode 0 would not make the read fail. The skip comes after the
  // corrupt case, which therefore runs for every user.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  dir.write(std::string("locked/") + kMarker, R"({"revision": 1})");
  ::chmod((dir / "locked" / kMarker).c_str(), 0);
  auto unreadable = find_working_copy(dir / "locked", real_file_system());
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error().to_string(),
            "reading " + (dir / "locked" / kMarker).string() + ": Permission denied (os error 13)");
}

TEST(WorkingCopyTest, WriteBaseInfo) {
  ScratchDir dir;
  WorkingCopy wc{dir.path(), {42, std::nullopt}};
  ASSERT_TRUE(write_base_info(wc, real_file_system()).ok());
  // An absent change set leaves no key in the text, not a null.
  EXPECT_EQ(dir.read(kMarker), "{\n  \"revision\": 42\n}\n");
  wc.base.change_set = ChangeSetRef{"id-1", 3, std::nullopt};
  ASSERT_TRUE(write_base_info(wc, real_file_system()).ok());
  auto back = find_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(back.ok() && back->has_value());
  EXPECT_EQ((*back)->base, wc.base);
  // Nothing but base.json and base/ is left in the marker directory.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir / ".glimmerwick")) {
    names.push_back(e.path().filename().string());
  }
  // A temporary file left by either write would add a name and fail this.
  EXPECT_EQ(names, std::vector<std::string>{"base.json"});
}

TEST(WorkingCopyTest, WriteBaseInfoRefusesALinkedMarkerDirectory) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directories(dir / "wc");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "wc/.glimmerwick");
  auto status = write_base_info(WorkingCopy{dir / "wc", {1, std::nullopt}}, real_file_system());
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().to_string(), (dir / "wc/.glimmerwick").string() + " is a symbolic link");
  // The link's target exists, so a write that followed it would have succeeded and left its file
  // here.
  EXPECT_FALSE(dir.exists("elsewhere/base.json"));
}

}  // namespace
}  // namespace wick
