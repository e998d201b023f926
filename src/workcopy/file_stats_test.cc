/*
 * Checks what stat_files_below reports for each path against a plain lstat of the same path taken
 * afterwards, so a result stored in the wrong slot shows. The awkward cases come first, because
 * later checks pick them by index. Padding files follow them to make the list long.
 */
#include "workcopy/file_stats.h"

#include <gtest/gtest.h>

#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// Each result belongs to its own path, in the order of the paths, whether
// the calling thread takes every stat or helpers share them.
TEST(FileStatsTest, EachPathGetsItsOwnStat) {
  // Without padding, 5 paths stay under the 512 at which helpers start; with it, 3005 paths make
  // 47 blocks of 64, shared with up to three helpers where there are cores for them.
  for (const int padding : {0, 3000}) {
    ScratchDir dir;
    dir.write("d/a.toml", "a");
    dir.write("d/sub/keep", "");
    std::filesystem::create_symlink("a.toml", dir / "d/link.toml");
    std::vector<std::string> paths = {"d/a.toml", "d/sub", "d/link.toml", "d/missing.toml", "d/a.toml/below"};
    for (int i = 0; i < padding; ++i) {
      const std::string name = "p/" + std::to_string(i % 30) + "/" + std::string(i % 7 + 1, 'x') + std::to_string(i);
      dir.write(name, std::string(i % 50, 'y'));
      paths.push_back(name);
    }
    const std::vector<FileStat> stats = stat_files_below(dir.path(), paths);
    ASSERT_EQ(stats.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      struct stat st;
      const bool exists = ::lstat((dir / paths[i]).c_str(), &st) == 0;
      const int error = exists ? 0 : errno;
      ASSERT_EQ(stats[i].error, error) << paths[i];
      if (!exists) continue;
      EXPECT_EQ(stats[i].mode, st.st_mode) << paths[i];
      EXPECT_EQ(stats[i].stamp, file_stamp_of(st)) << paths[i];
    }
    EXPECT_TRUE(S_ISLNK(stats[2].mode)) << "a link is not followed";
    EXPECT_EQ(stats[3].error, ENOENT);
    EXPECT_EQ(stats[4].error, ENOTDIR);
  }
}

TEST(FileStatsTest, NoPathsNoStats) {
  ScratchDir dir;
  EXPECT_TRUE(stat_files_below(dir.path(), {}).empty());
  // The directory cannot be opened, so the errno comes from the fallback, an lstat of the whole
  // path.
  EXPECT_EQ(stat_files_below(dir / "missing", {"a.toml"}).front().error, ENOENT);
}

}  // namespace
}  // namespace wick
