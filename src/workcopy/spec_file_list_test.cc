#include "workcopy/spec_file_list.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "workcopy/path_filter.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// A tree with every kind of entry the walk skips, beside the spec files.
void lay_out_tree(const ScratchDir& dir) {
  for (const char* file : {"layers/a.toml", "layers/deep/b.toml", "layers2/c.toml", "x.toml", "dir.toml/d.toml",
                           "notes.txt", "a.TOML", ".hidden.toml", "layers/.old/a.toml", ".glimmerwick/base/e.toml",
                           "layers/back\\slash.toml", "target/t.toml"}) {
    dir.write(file, file);
  }
  std::filesystem::create_symlink(dir / "x.toml", dir / "link.toml");
  std::filesystem::create_directory_symlink(dir / "target", dir / "linked");
  ASSERT_EQ(::mkfifo((dir / "layers/pipe.toml").c_str(), 0600), 0);
}

// Whatever the filters, the listing holds exactly the files of the whole
// tree's scan that the filters select, each at its own place.
TEST(SpecFileListTest, SelectsWhatTheWholeScanWithTheFilterSelects) {
  ScratchDir dir;
  lay_out_tree(dir);
  auto whole = scan_spec_tree(dir.path());
  ASSERT_TRUE(whole.ok()) << whole.error().to_string();

  struct Case {
    const char* name;
    std::set<std::string> filters;
  };
  const Case cases[] = {
      {"no filter", {}},
      {"the empty filter", {""}},
      {"a directory", {"layers"}},
      {"a directory with a trailing slash", {"layers/"}},
      {"one file", {"layers/deep/b.toml"}},
      {"a file named as a directory", {"x.toml/"}},
      {"a directory named like a spec file", {"dir.toml"}},
      {"overlapping filters", {"layers", "layers/deep", "layers/a.toml"}},
      {"a missing path", {"nothing/here.toml"}},
      {"below a file", {"x.toml/y.toml"}},
      {"a hidden directory", {".glimmerwick/base"}},
      {"a skipped file", {"layers/.old/a.toml"}},
      {"through a linked directory", {"linked/t.toml"}},
      {"a linked file", {"link.toml"}},
      {"a FIFO", {"layers/pipe.toml"}},
      {"a name that is not a spec file", {"notes.txt"}},
      {"a name breaking the spec-path rule", {"layers/back\\slash.toml"}},
      {"several places", {"layers2", "x.toml"}},
  };
  for (const Case& c : cases) {
    auto listed = list_spec_files(dir.path(), c.filters);
    ASSERT_TRUE(listed.ok()) << c.name << ": " << listed.error().to_string();
    SpecFileList expected;
    const PathFilter filter(c.filters);
    for (const auto& [path, bytes] : *whole) {
      if (filter.matches(path)) expected[path] = dir / path;
    }
    EXPECT_EQ(*listed, expected) << c.name;
  }
}

TEST(SpecFileListTest, MissingTreeHasNoFiles) {
  ScratchDir dir;
  for (const std::set<std::string>& filters : {std::set<std::string>{}, std::set<std::string>{"a.toml"}}) {
    auto listed = list_spec_files(dir / "missing", filters);
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->empty());
  }
}

}  // namespace
}  // namespace wick
