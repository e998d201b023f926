#include "workcopy/tree_removal.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

using testing::ScratchDir;

// Links planted in a staging directory a killed command left, to a
// directory and to a file outside it: the next command removes the stage
// and the links, never what they lead to.
TEST(TreeRemovalTest, ALeftoverStageIsRemovedWithoutFollowingItsLinks) {
  for (const testing::PlayedKind& kind : testing::file_system_kinds()) {
    ScratchDir dir;
    dir.write(".glimmerwick/base.json", "{\"revision\": 1}\n");
    dir.write("outside/kept.toml", "kept");
    dir.write("outside/d/deep.toml", "deep");
    const std::filesystem::path stage = dir / ".glimmerwick/.stage-Ab12cd";
    dir.write(".glimmerwick/.stage-Ab12cd/files/layers/a.toml", "staged");
    std::filesystem::create_directory_symlink(dir / "outside/d", stage / "taken");
    std::filesystem::create_symlink(dir / "outside/kept.toml", stage / "files/layers/b.toml");
    testing::PlayedFileSystem played(kind.kind, dir / "layers");
    ASSERT_TRUE(needs_settling(dir.path(), played)) << kind.name;
    auto settled = settle_working_copy(dir.path(), played);
    ASSERT_TRUE(settled.ok()) << kind.name << ": " << settled.error().to_string();
    EXPECT_TRUE(settled->empty()) << kind.name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(stage))) << kind.name;
    EXPECT_EQ(dir.read("outside/kept.toml"), "kept") << kind.name;
    EXPECT_EQ(dir.read("outside/d/deep.toml"), "deep") << kind.name;
  }
}

}  // namespace
}  // namespace wick
