#include "workcopy/overlay.h"

#include <gtest/gtest.h>

#include "workcopy/checkout.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

TEST(OverlayTest, DiffSpecTrees) {
  const SpecTree base{{"a.toml", "A"}, {"b.toml", "B"}, {"c.toml", "C"}};
  const SpecTree working{{"a.toml", "A"}, {"b.toml", "B2"}, {"d.toml", "D"}};
  EXPECT_EQ(diff_spec_trees(base, working),
            (Overlay{{"b.toml", "B2"}, {"c.toml", std::nullopt}, {"d.toml", "D"}}));
  EXPECT_TRUE(diff_spec_trees(base, base).empty());
}

TEST(OverlayTest, MissingBaseCopyMakesEveryFileAdded) {
  ScratchDir dir;
  auto wc = check_out_revision(dir.path(), 1, {{"a.toml", "A"}});
  ASSERT_TRUE(wc.ok());
  std::filesystem::remove_all(dir / ".glimmerwick/base");
  auto changes = working_copy_changes(*wc);
  ASSERT_TRUE(changes.ok());
  EXPECT_EQ(*changes, (Overlay{{"a.toml", "A"}}));
}

}  // namespace
}  // namespace wick
