/*
 * Runs check_out_revision on real directories and reads back the files, the base copy and
 * base.json it leaves. Each test uses its own scratch directory and a sink that expects no
 * warning. Together they cover a first checkout, a second one over an earlier base, and a refusal
 * that must leave the directory as it was.
 */
#include "workcopy/checkout.h"

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/overlay.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

using testing::ScratchDir;

TEST(CheckoutTest, NewDirectoryBecomesAWorkingCopy) {
  ScratchDir dir;
  const SpecTree tree{{"layers/a.toml", "A\n"}, {"routes/r.toml", "R\n"}};
  auto checked_out = check_out_revision(dir / "new/wc", 7, tree, testing::no_warning_expected(), real_file_system());
  ASSERT_TRUE(checked_out.ok()) << checked_out.error().to_string();
  const WorkingCopy* wc = &checked_out->wc;
  EXPECT_EQ(wc->root, dir / "new/wc");
  EXPECT_EQ(wc->base, (BaseInfo{7, std::nullopt}));
  EXPECT_EQ(checked_out->kept, KeptSaves{});
  EXPECT_EQ(dir.read("new/wc/layers/a.toml"), "A\n");
  EXPECT_EQ(dir.read("new/wc/.glimmerwick/base/routes/r.toml"), "R\n");
  EXPECT_EQ(dir.read("new/wc/.glimmerwick/base.json"), "{\n  \"revision\": 7\n}\n");
  // Compares the working files with the base copy just written; an empty result means the two
  // agree right after a checkout.
  auto changes = working_copy_changes(*wc, real_file_system());
  ASSERT_TRUE(changes.ok());
  EXPECT_TRUE(changes->empty());
}

TEST(CheckoutTest, AgainRemovesWhatTheNewRevisionLacks) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, {{"layers/deep/old.toml", "O"}, {"keep.toml", "1"}},
                                 testing::no_warning_expected(), real_file_system())
                  .ok());
  // Neither file is in the base of revision 1 or in the tree of revision 2, so neither becomes a
  // target of the second checkout.
  dir.write("mine.toml", "user file");
  dir.write("README.md", "other");
  ASSERT_TRUE(check_out_revision(dir.path(), 2, {{"keep.toml", "2"}, {"new/n.toml", "N"}},
                                 testing::no_warning_expected(), real_file_system())
                  .ok());
  // Removing layers/deep/old.toml empties both directories above it, and they must go as well.
  EXPECT_FALSE(dir.exists("layers"));
  EXPECT_EQ(dir.read("keep.toml"), "2");
  EXPECT_EQ(dir.read("new/n.toml"), "N");
  EXPECT_EQ(dir.read("mine.toml"), "user file");
  EXPECT_EQ(dir.read("README.md"), "other");
  auto base = read_base_tree(WorkingCopy{dir.path(), {}}, real_file_system());
  ASSERT_TRUE(base.ok());
  EXPECT_EQ(*base, (SpecTree{{"keep.toml", "2"}, {"new/n.toml", "N"}}));
}

TEST(CheckoutTest, SymbolicLinkRefusedBeforeAnyWrite) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "outside");
  std::filesystem::create_directories(dir / "wc");
  // The link stands in the way of the second path only: layers/a.toml sorts before routes/r.toml,
  // so a checkout that checked each target just before writing it would already have left layers
  // behind.
  std::filesystem::create_directory_symlink(dir / "outside", dir / "wc/routes");
  auto wc = check_out_revision(dir / "wc", 3, {{"layers/a.toml", "A"}, {"routes/r.toml", "R"}},
                               testing::no_warning_expected(), real_file_system());
  ASSERT_FALSE(wc.ok());
  EXPECT_EQ(wc.error().to_string(), (dir / "wc/routes").string() + " is a symbolic link");
  EXPECT_FALSE(dir.exists("wc/layers"));
  EXPECT_FALSE(dir.exists("wc/.glimmerwick"));
  EXPECT_FALSE(dir.exists("outside/r.toml"));
}

}  // namespace
}  // namespace wick
