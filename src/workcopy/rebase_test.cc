/*
 * Checks the rebase decisions on trees built in memory. A table runs one path through combinations
 * of absent, equal, reformatted and edited sides, comparing both the changes and the conflict
 * list. Two further tests cover a merge that yields the working text again, and several paths
 * decided in one call.
 */
#include "workcopy/rebase.h"

#include <gtest/gtest.h>

#include "workcopy/testing/messy_layer.h"

namespace wick {
namespace {

using Changes = std::map<std::string, std::optional<std::string>>;
using Side = std::optional<std::string>;

using testing::canonical_layer;
using testing::kMessyLayer;

constexpr const char* kLayerPath = testing::kMessyLayerPath;

// An absent side becomes an empty tree, while an empty string becomes a file with no content.
SpecTree layer_tree(const Side& content) {
  SpecTree tree;
  if (content) tree[kLayerPath] = *content;
  return tree;
}

TEST(RebaseWorkingTree, DecidesEachPathByTheFirstFittingRow) {
  // A formatting-only edit counts as no edit.
  const std::string canonical = canonical_layer(kMessyLayer);
  // The reformatted cases rest on a real canonical form to serve as their base.
  ASSERT_NE(canonical, "<refused>");
  const std::string& layout = kMessyLayer;
  struct Case {
    const char* name;
    // Base, working and revision side, in the order the rebase takes them; `{}` means absent, ""
    // an empty file.
    Side b, w, t;
    Changes changes;
    bool conflict;
  };
  const std::vector<Case> cases = {
      {"added upstream only", {}, {}, "t\n", {{kLayerPath, "t\n"}}, false},
      {"added locally only", {}, "w\n", {}, {}, false},
      {"added on both sides alike", {}, "w\n", "w\n", {}, false},
      {"added on both sides differently: merged against an empty base",
       {},
       "w\n",
       "t\n",
       {{kLayerPath, "<<<<<<< working copy\nw\n=======\nt\n>>>>>>> r7\n"}},
       true},
      {"gone everywhere but the base", "b\n", {}, {}, {}, false},
      {"deleted locally, unchanged upstream", "b\n", {}, "b\n", {}, false},
      {"deleted locally, changed upstream",
       "b\n",
       {},
       "t",
       {{kLayerPath, "<<<<<<< working copy\n# (deleted)\n=======\nt\n>>>>>>> r7\n"}},
       true},
      {"untouched locally, deleted upstream", "b\n", "b\n", {}, {{kLayerPath, std::nullopt}}, false},
      {"reformatted locally, deleted upstream", canonical, layout, {}, {{kLayerPath, std::nullopt}}, false},
      {"untouched locally, changed upstream", "b\n", "b\n", "t\n", {{kLayerPath, "t\n"}}, false},
      {"reformatted locally, changed upstream: the revision wins",
       canonical,
       layout,
       "t\n",
       {{kLayerPath, "t\n"}},
       false},
      {"untouched locally, unchanged upstream", "b\n", "b\n", "b\n", {}, false},
      {"reformatted locally to the revision's bytes", canonical, layout, layout, {}, false},
      {"edited locally, deleted upstream",
       "b\n",
       "w\n",
       {},
       {{kLayerPath, "<<<<<<< working copy\nw\n=======\n# (deleted)\n>>>>>>> r7\n"}},
       true},
      {"edited locally to nothing, deleted upstream",
       "b\n",
       "",
       {},
       {{kLayerPath, "<<<<<<< working copy\n\n=======\n# (deleted)\n>>>>>>> r7\n"}},
       true},
      {"edited locally, unchanged upstream", "b\n", "w\n", "b\n", {}, false},
      {"edited alike on both sides", "b\n", "w\n", "w\n", {}, false},
      {"edited differently on both sides",
       "1\n2\n3\n4\n5\n",
       "1w\n2\n3\n4\n5\n",
       "1\n2\n3\n4\n5t\n",
       {{kLayerPath, "1w\n2\n3\n4\n5t\n"}},
       false},
      {"merge with conflicting hunks",
       "b\n",
       "w\n",
       "clash\n",
       {{kLayerPath, "<<<<<<< working copy\nw\n=======\nclash\n>>>>>>> r7\n"}},
       true},
  };
  for (const Case& c : cases) {
    // Revision number 7 is what puts "r7" in the expected closing markers.
    const RebaseOutcome out = rebase_working_tree(layer_tree(c.b), layer_tree(c.w), layer_tree(c.t), 7);
    EXPECT_EQ(out.changes, c.changes) << c.name;
    EXPECT_EQ(out.conflicts, c.conflict ? std::vector<std::string>{kLayerPath} : std::vector<std::string>{}) << c.name;
  }
}

TEST(RebaseWorkingTree, MergedTextEqualToTheWorkingFileIsNoChange) {
  // The revision's one edit is already in the working file.
  const RebaseOutcome out = rebase_working_tree({{"p.toml", "1\n2\n3\n4\n5\n"}}, {{"p.toml", "1t\n2\n3\n4\n5w\n"}},
                                                {{"p.toml", "1t\n2\n3\n4\n5\n"}}, 3);
  EXPECT_TRUE(out.changes.empty());
  EXPECT_TRUE(out.conflicts.empty());
}

// Four paths take four routes: a.toml is edited locally but gone upstream, b.toml exists only in
// the revision, c.toml is changed only upstream, and d.toml is changed differently on both sides.
TEST(RebaseWorkingTree, WholeTreesInPathOrder) {
  const SpecTree base{{"a.toml", "a\n"}, {"c.toml", "c\n"}, {"d.toml", "d\n"}};
  const SpecTree working{{"a.toml", "a local\n"}, {"c.toml", "c\n"}, {"d.toml", "d local\n"}};
  const SpecTree revision{{"b.toml", "b\n"}, {"c.toml", "c new\n"}, {"d.toml", "d clash\n"}};
  const RebaseOutcome out = rebase_working_tree(base, working, revision, 12);
  EXPECT_EQ(out.changes, (Changes{{"a.toml", "<<<<<<< working copy\na local\n=======\n# (deleted)\n>>>>>>> r12\n"},
                                  {"b.toml", "b\n"},
                                  {"c.toml", "c new\n"},
                                  {"d.toml", "<<<<<<< working copy\nd local\n=======\nd clash\n>>>>>>> r12\n"}}));
  // Only the paths with markers are listed; b.toml and c.toml change without a conflict.
  EXPECT_EQ(out.conflicts, (std::vector<std::string>{"a.toml", "d.toml"}));
}

}  // namespace
}  // namespace wick
