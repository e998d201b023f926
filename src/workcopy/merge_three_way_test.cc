/*
 * Checks the three-way merge of texts by whole results, and the two steps below it, finding the
 * hunks of one side and applying hunks to a range of base lines, on their own. The merge cases are
 * rows of a table run by one loop, each comparing the merged text byte for byte together with the
 * number of conflicts. A new case needs only a new row.
 */
#include "workcopy/merge_three_way.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// The labels here must match the ones the loop below passes to merge_three_way, "working copy" and
// "r7", or each conflict case fails.
constexpr std::string_view kOurs = "<<<<<<< working copy\n";
constexpr std::string_view kSep = "=======\n";
constexpr std::string_view kTheirs = ">>>>>>> r7\n";

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (auto p : parts) out += p;
  return out;
}

TEST(MergeThreeWayTest, Cases) {
  struct Case {
    std::string name;
    std::string base, ours, theirs;
    std::string want;
    std::uint64_t conflicts;
  };
  // Changes that touch count as one conflict: with base a, b, ours x, b and theirs a, y, neither
  // side changed the same line, yet both lines go whole into the block. The deleted duplicate
  // depends on this too: of the two equal lines in x, a, a the last must be taken as deleted,
  // since deleting the middle one would touch the change of x to y.
  const std::vector<Case> cases = {
      {"changes far apart merge", "a\nb\nc\n", "x\nb\nc\n", "a\nb\nz\n", "x\nb\nz\n", 0},
      {"same line changed differently", "a\nb\nc\n", "a\nx\nc\n", "a\ny\nc\n",
       cat({"a\n", kOurs, "x\n", kSep, "y\n", kTheirs, "c\n"}), 1},
      {"adjacent lines conflict as one block", "a\nb\n", "x\nb\n", "a\ny\n",
       cat({kOurs, "x\nb\n", kSep, "a\ny\n", kTheirs}), 1},
      {"the same change on both sides is written once", "a\nb\nc\nd\n", "a\nB\nc\nd\n", "a\nb\nc\nD\n", "a\nB\nc\nD\n",
       0},
      {"no final line feed stays without one", "a\nb\nc", "x\nb\nc", "a\nb\nz", "x\nb\nz", 0},
      {"a conflict always ends with a line feed", "a\nb", "a\nB", "A\nb",
       cat({kOurs, "a\nB\n", kSep, "A\nb\n", kTheirs}), 1},
      {"empty base, different texts", "", "one\n", "two\n", cat({kOurs, "one\n", kSep, "two\n", kTheirs}), 1},
      {"empty base, equal texts", "", "same\n", "same\n", "same\n", 0},
      {"deletion next to a change", "a\nb\nc\nd\n", "a\nc\nd\n", "a\nX\nc\nd\n",
       cat({"a\n", kOurs, kSep, "X\n", kTheirs, "c\nd\n"}), 1},
      {"both append different lines", "a\n", "a\nb\n", "a\nc\n", cat({"a\n", kOurs, "b\n", kSep, "c\n", kTheirs}), 1},
      {"only theirs differs: theirs exactly", "a\nb\n", "a\nb\n", "a\nb\nc", "a\nb\nc", 0},
      {"only ours differs: ours exactly", "a\nb\n", "a\nb", "a\nb\n", "a\nb", 0},
      {"CR LF and LF lines differ", "a\r\nb\n", "a\nb\n", "a\r\nB\n", cat({kOurs, "a\nb\n", kSep, "a\r\nB\n", kTheirs}),
       1},
      {"CR LF lines merge like any other", "a\r\nb\r\nc\r\n", "x\r\nb\r\nc\r\n", "a\r\nb\r\nz\r\n", "x\r\nb\r\nz\r\n",
       0},
      {"a deleted duplicate keeps the other side's change clean", "x\na\na\n", "x\na\n", "y\na\na\n", "y\na\n", 0},
      {"last line without line feed changed on one side", "a\nb\nc", "a\nb\nC", "z\nb\nc", "z\nb\nC", 0},
      {"insertions at the same place conflict", "a\nb\n", "a\n1\nb\n", "a\n2\nb\n",
       cat({"a\n", kOurs, "1\n", kSep, "2\n", kTheirs, "b\n"}), 1},
  };
  for (const auto& c : cases) {
    const MergeOutcome got = merge_three_way(c.base, c.ours, c.theirs, "working copy", "r7");
    EXPECT_EQ(got.text, c.want) << c.name;
    EXPECT_EQ(got.conflicts, c.conflicts) << c.name;
  }
}

// Positions are base line numbers from 0 with the end left out: changing b is 1 to 2. Appending e
// takes no base line, so it is the empty range 4 to 4, just past the last line.
TEST(MergeThreeWayTest, HunksOfASide) {
  const std::vector<Hunk> hunks = line_hunks("a\nb\nc\nd\n", "a\nB\nc\nd\ne\n");
  ASSERT_EQ(hunks.size(), 2u);
  EXPECT_EQ(hunks[0].start, 1u);
  EXPECT_EQ(hunks[0].end, 2u);
  EXPECT_EQ(hunks[0].replacement, (Lines{"B\n"}));
  EXPECT_EQ(hunks[1].start, 4u);
  EXPECT_EQ(hunks[1].end, 4u);
  EXPECT_EQ(hunks[1].replacement, (Lines{"e\n"}));

  const Lines base = {"a\n", "b\n", "c\n", "d\n"};
  EXPECT_EQ(apply_hunks(base, 0, 4, hunks), (Lines{"a\n", "B\n", "c\n", "d\n", "e\n"}));
  EXPECT_EQ(apply_hunks(base, 1, 3, {}), (Lines{"b\n", "c\n"}));
}

}  // namespace
}  // namespace wick
