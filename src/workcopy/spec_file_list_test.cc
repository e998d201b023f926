#include "workcopy/spec_file_list.h"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/path_filter.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// A tree with every kind of entry the walk skips, beside the spec files.
void lay_out_tree(const ScratchDir& dir) {
  for (const char* file :
       {"layers/a.toml", "layers/deep/b.toml", "layers2/c.toml", "x.toml", "dir.toml/d.toml", "notes.txt", "a.TOML",
        ".hidden.toml", "layers/.old/a.toml", ".glimmerwick/base/e.toml", "layers/back\\slash.toml", "target/t.toml"}) {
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
  auto whole = scan_spec_tree(dir.path(), real_file_system());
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
    auto listed = list_spec_files(dir.path(), c.filters, real_file_system());
    ASSERT_TRUE(listed.ok()) << c.name << ": " << listed.error().to_string();
    std::vector<std::pair<std::string, std::filesystem::path>> expected, got;
    const PathFilter filter(c.filters);
    for (const auto& [path, bytes] : *whole) {
      if (filter.matches(path)) expected.emplace_back(path, dir / path);
    }
    for (const SpecFileEntry& entry : *listed) got.emplace_back(entry.spec_path, entry.file(dir.path()));
    EXPECT_EQ(got, expected) << c.name;
  }
}

// Each file's stamp is its own, as lstat gives it, whichever way it was
// reached: a stamp taken from the wrong file would let a change pass unseen.
TEST(SpecFileListTest, StampsAreThoseOfEachFile) {
  ScratchDir dir;
  dir.write("layers/a.toml", "a");
  dir.write("layers/deep/b.toml", "bbbb");
  dir.write("x.toml", "xx");
  for (const std::set<std::string>& filters :
       {std::set<std::string>{}, std::set<std::string>{"layers", "x.toml"}, std::set<std::string>{"layers/a.toml"}}) {
    auto listed = list_spec_files(dir.path(), filters, real_file_system());
    ASSERT_TRUE(listed.ok()) << listed.error().to_string();
    ASSERT_FALSE(listed->empty());
    for (const SpecFileEntry& entry : *listed) {
      struct stat st;
      ASSERT_EQ(::lstat(entry.file(dir.path()).c_str(), &st), 0) << entry.spec_path;
      EXPECT_EQ(entry.stamp, file_stamp_of(st)) << entry.spec_path;
    }
  }
}

// A name that is not UTF-8 is listed under its spec path (each invalid
// sequence as U+FFFD) and found on disk under its own bytes; of two such
// names that read alike, one is listed.
TEST(SpecFileListTest, NamesThatAreNotUtf8) {
  ScratchDir dir;
  dir.write("layers/a\xff.toml", "one");
  dir.write("layers/ok.toml", "ok");
  const std::string spec_path = "layers/a\xEF\xBF\xBD.toml";
  for (const std::set<std::string>& filters : {std::set<std::string>{}, std::set<std::string>{spec_path}}) {
    auto listed = list_spec_files(dir.path(), filters, real_file_system());
    ASSERT_TRUE(listed.ok()) << listed.error().to_string();
    ASSERT_FALSE(listed->empty());
    const SpecFileEntry& entry = listed->front();
    EXPECT_EQ(entry.spec_path, spec_path);
    EXPECT_EQ(entry.file(dir.path()), dir / "layers/a\xff.toml");
  }
  dir.write("layers/a\xfe.toml", "two");
  auto listed = list_spec_files(dir.path(), {}, real_file_system());
  ASSERT_TRUE(listed.ok()) << listed.error().to_string();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].spec_path, spec_path);
  EXPECT_EQ((*listed)[1].spec_path, "layers/ok.toml");
}

// A tree large enough that its stats are shared among threads lists as a
// walk that stats each file as it meets it: the same entries, stamps and
// choice between names that read alike.
TEST(SpecFileListTest, ALargeTreeListsAsTheWalkMeetsIt) {
  ScratchDir dir;
  for (int i = 0; i < 1500; ++i) {
    dir.write("layers/g" + std::to_string(i % 40) + "/s" + std::to_string(i) + ".toml", std::string(i % 9, 'x'));
  }
  dir.write("layers/g3/a\xff.toml", "one");
  dir.write("layers/g3/a\xfe.toml", "two");
  dir.write("layers/g3/a\xfd.toml", "two and a half");
  dir.write("layers/g\xff/z.toml", "three");
  dir.write("layers/g\xfe/z.toml", "four");
  dir.write("layers/g5/notes.txt", "");
  SpecFileList walked;
  ASSERT_TRUE(walk_spec_files(
                  dir.path(), "",
                  [&](SpecFileEntry entry) -> Status {
                    walked.push_back(std::move(entry));
                    return {};
                  },
                  real_file_system())
                  .ok());
  // Of equal spec paths the walk's last stands.
  std::stable_sort(walked.begin(), walked.end(),
                   [](const SpecFileEntry& a, const SpecFileEntry& b) { return a.spec_path < b.spec_path; });
  SpecFileList expected;
  for (SpecFileEntry& entry : walked) {
    if (!expected.empty() && expected.back().spec_path == entry.spec_path) expected.pop_back();
    expected.push_back(std::move(entry));
  }
  auto listed = list_spec_files(dir.path(), {}, real_file_system());
  ASSERT_TRUE(listed.ok()) << listed.error().to_string();
  EXPECT_EQ(listed->size(), 1502u);
  EXPECT_EQ(*listed, expected);
}

TEST(SpecFileListTest, MissingTreeHasNoFiles) {
  ScratchDir dir;
  for (const std::set<std::string>& filters : {std::set<std::string>{}, std::set<std::string>{"a.toml"}}) {
    auto listed = list_spec_files(dir / "missing", filters, real_file_system());
    ASSERT_TRUE(listed.ok());
    EXPECT_TRUE(listed->empty());
  }
}

}  // namespace
}  // namespace wick
