/*
 * Tests the overlay on trees in memory, on pairs of texts, and on real checkouts in a scratch
 * directory. The checkout tests alter files on disk and then ask working_copy_changes what it
 * sees.
 */
#include "workcopy/overlay.h"

#include <gtest/gtest.h>

#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/testing/messy_layer.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/testing/whole_tree_diff.h"

namespace wick {
namespace {

using testing::canonical_layer;
using testing::diff_spec_trees;
using testing::kMessyLayer;
using testing::ScratchDir;

TEST(OverlayTest, DiffSpecTrees) {
  const SpecTree base{{"a.toml", "A"}, {"b.toml", "B"}, {"c.toml", "C"}};
  // Against the base, a.toml is equal and drops out, b.toml has new bytes, c.toml is missing and
  // so has no content, and d.toml is new.
  const SpecTree working{{"a.toml", "A"}, {"b.toml", "B2"}, {"d.toml", "D"}};
  EXPECT_EQ(diff_spec_trees(base, working), (Overlay{{"b.toml", "B2"}, {"c.toml", std::nullopt}, {"d.toml", "D"}}));
  EXPECT_TRUE(diff_spec_trees(base, base).empty());
}

TEST(OverlayTest, LayoutAloneIsNoChange) {
  const std::string base = canonical_layer(kMessyLayer);
  // The sample must be accepted and must not be canonical already; otherwise the "layout only"
  // case would test nothing beyond equal bytes.
  ASSERT_NE(base, "<refused>");
  ASSERT_NE(base, kMessyLayer);
  struct Case {
    std::string name;
    std::string working;
    bool same;
  };
  const std::vector<Case> cases = {
      {"equal bytes", base, true},
      {"layout only", kMessyLayer, true},
      {"a real change", kMessyLayer + "description = \"x\"\n", false},
      {"syntax error", kMessyLayer + "[[[", false},
      {"not UTF-8", kMessyLayer + "# \xff\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_spec_content("layers/web.toml", c.working, base), c.same) << c.name;
  }
  // The base is never canonicalised: a base in another layout differs.
  EXPECT_FALSE(same_spec_content("layers/web.toml", base, kMessyLayer));

  ScratchDir dir;
  auto wc = check_out_revision(dir.path(), 1, {{"layers/web.toml", base}}, testing::no_warning_expected(),
                               real_file_system());
  ASSERT_TRUE(wc.ok());
  dir.write("layers/web.toml", kMessyLayer);
  auto clean = working_copy_changes(wc->wc, real_file_system());
  ASSERT_TRUE(clean.ok());
  EXPECT_TRUE(clean->empty());
  // A file that cannot be parsed has no canonical form to compare, so it is reported as a change
  // with its bytes as they stand, and the call still succeeds.
  dir.write("layers/web.toml", kMessyLayer + "[[[");
  auto broken = working_copy_changes(wc->wc, real_file_system());
  ASSERT_TRUE(broken.ok());
  EXPECT_EQ(*broken, (Overlay{{"layers/web.toml", kMessyLayer + "[[["}}));
}

TEST(OverlayTest, MissingBaseCopyMakesEveryFileAdded) {
  ScratchDir dir;
  auto wc = check_out_revision(dir.path(), 1, {{"a.toml", "A"}}, testing::no_warning_expected(), real_file_system());
  ASSERT_TRUE(wc.ok());
  // With the base copy gone, the untouched a.toml has nothing to be compared with and is reported
  // as added, not as an error.
  std::filesystem::remove_all(dir / ".glimmerwick/base");
  auto changes = working_copy_changes(wc->wc, real_file_system());
  ASSERT_TRUE(changes.ok());
  EXPECT_EQ(*changes, (Overlay{{"a.toml", "A"}}));
}

}  // namespace
}  // namespace wick
