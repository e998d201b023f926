/*
 * Checks the change kind for each pairing of base presence and content, and that
 * overlay_entry_texts gives an empty text for an absent side.
 */
#include "workcopy/overlay_entry.h"

#include <gtest/gtest.h>

#include "workcopy/testing/whole_tree_diff.h"

namespace wick {
namespace {

TEST(FileChangeKind, FollowsTheBaseThenTheContent) {
  const SpecTree base{{"a.toml", "x\n"}};
  EXPECT_EQ(file_change_kind(base, "new.toml", "y\n"), "added");
  // A path that neither side has still counts as added, because the base is asked first and the
  // content is then not looked at.
  EXPECT_EQ(file_change_kind(base, "new.toml", std::nullopt), "added");
  EXPECT_EQ(file_change_kind(base, "a.toml", std::nullopt), "deleted");
  EXPECT_EQ(file_change_kind(base, "a.toml", "y\n"), "modified");
}

TEST(OverlayEntryTexts, AbsentSidesAreEmpty) {
  const SpecTree base{{"a.toml", "x\n"}};
  const std::optional<std::string> content = "y\n";
  EXPECT_EQ(testing::overlay_entry_texts(base, "a.toml", content).old_text, "x\n");
  EXPECT_EQ(testing::overlay_entry_texts(base, "a.toml", content).new_text, "y\n");
  EXPECT_EQ(testing::overlay_entry_texts(base, "new.toml", content).old_text, "");
  EXPECT_EQ(testing::overlay_entry_texts(base, "a.toml", std::nullopt).new_text, "");
}

}  // namespace
}  // namespace wick
