/*
 * Compares rows as compact JSON text, which fixes the row order, the member order and the diff
 * text together.
 */
#include "output/overlay_rows.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

TEST(OverlayRows, StatusAndDiffRowsInPathOrder) {
  const SpecTree base{{"a.toml", "x\n"}, {"b.toml", "y\n"}};
  // Listed out of path order, to show that the rows come out sorted; nullopt marks a deleted file.
  const Overlay overlay{{"c.toml", "z\n"}, {"a.toml", "x2\n"}, {"b.toml", std::nullopt}};
  EXPECT_EQ(to_json_compact(status_rows(overlay, base)),
            R"([{"change":"modified","path":"a.toml"},{"change":"deleted","path":"b.toml"},)"
            R"({"change":"added","path":"c.toml"}])");
  // A deleted file has the new range +0,0 and an added one the old range -0,0; both header lines
  // name the path all the same.
  EXPECT_EQ(to_json_compact(diff_file_rows(overlay, base)),
            R"([{"change":"modified","path":"a.toml","unified":"--- a/a.toml\n+++ b/a.toml\n)"
            R"(@@ -1 +1 @@\n-x\n+x2\n"},)"
            R"({"change":"deleted","path":"b.toml","unified":"--- a/b.toml\n+++ b/b.toml\n)"
            R"(@@ -1 +0,0 @@\n-y\n"},)"
            R"({"change":"added","path":"c.toml","unified":"--- a/c.toml\n+++ b/c.toml\n)"
            R"(@@ -0,0 +1 @@\n+z\n"}])");
  EXPECT_EQ(to_json_compact(status_rows({}, base)), "[]");
}

TEST(OverlayRows, UnchangedEntryHasAnEmptyUnifiedText) {
  // With equal texts even the --- and +++ lines are left out.
  const SpecTree base{{"a.toml", "x\n"}};
  EXPECT_EQ(diff_file_rows({{"a.toml", "x\n"}}, base)[0]["unified"], "");
}

}  // namespace
}  // namespace wick
