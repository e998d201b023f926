/*
 * Checks line splitting and diffing against results reached another way. Random texts go through
 * diff_lines, and its marks must hold in three respects: the unmarked lines of both texts agree,
 * their number equals a separately computed longest common subsequence, and the edit script built
 * from them rebuilds both inputs. Fixed cases cover line ends, a large rewritten text and the
 * order of script lines.
 */
#include "workcopy/line_diff.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/testing/edit_script.h"

namespace wick {
namespace {

using testing::edit_script;
using testing::LineOp;
using testing::ScriptLine;

TEST(SplitLines, KeepsLineEndsAndAddsNoEmptyLastLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"one line without end", "a", {"a"}},
      {"final line end", "a\nb\n", {"a\n", "b\n"}},
      {"last line without end", "a\nb", {"a\n", "b"}},
      {"blank lines", "\n\n", {"\n", "\n"}},
      {"carriage return stays", "a\r\nb", {"a\r\n", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.name;
}

// Length of a longest common subsequence, by the textbook table.
std::size_t lcs_length(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  // Cell [i][j] covers the first i lines of `a` and the first j of `b`. Row 0 and column 0 stay
  // zero for an empty prefix, so the loops start at 1 and can look back.
  std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    }
  }
  return t[a.size()][b.size()];
}

// The unmarked lines of both sides must pair up equal, in order, and their
// number must be a longest common subsequence (a minimal script).
void expect_minimal_and_consistent(const std::string& old_text, const std::string& new_text) {
  const LineDiff d = diff_lines(old_text, new_text);
  std::vector<std::string_view> kept_old, kept_new;
  for (std::size_t i = 0; i < d.old_lines.size(); ++i) {
    if (!d.removed[i]) kept_old.push_back(d.old_lines[i]);
  }
  for (std::size_t j = 0; j < d.new_lines.size(); ++j) {
    if (!d.added[j]) kept_new.push_back(d.new_lines[j]);
  }
  // A fatal assertion leaves only this helper: the checks below are skipped for this pair, while
  // the caller goes on with its next round.
  ASSERT_EQ(kept_old, kept_new) << old_text << "|" << new_text;
  EXPECT_EQ(kept_old.size(), lcs_length(d.old_lines, d.new_lines)) << old_text << "|" << new_text;

  // The script replays both texts.
  std::string replay_old, replay_new;
  for (const ScriptLine& s : edit_script(d)) {
    if (s.op != LineOp::kAdded) replay_old += d.old_lines[s.old_index];
    if (s.op != LineOp::kRemoved) replay_new += d.new_lines[s.new_index];
  }
  EXPECT_EQ(replay_old, old_text);
  EXPECT_EQ(replay_new, new_text);
}

TEST(DiffLines, RandomTextsGiveMinimalConsistentScripts) {
  std::mt19937 rng(12345);
  const char* alphabet[] = {"a\n", "b\n", "c\n", "d\n", "a", "e\n"};
  auto random_text = [&](std::size_t max_lines, std::size_t letters) {
    std::string text;
    std::size_t n = rng() % (max_lines + 1);
    for (std::size_t i = 0; i < n; ++i) {
      std::string_view line = alphabet[rng() % letters];
      if (line.back() != '\n' && i + 1 != n) continue;  // only a last line may lack its end
      text += line;
    }
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    // Runs from 2 to 6. Few letters force many repeated lines; the line without an end sits at
    // index 4, so it is drawn only with 5 letters or more.
    const std::size_t letters = 2 + round % 5;
    const std::size_t max_lines = round < 2000 ? 12 : 60;
    expect_minimal_and_consistent(random_text(max_lines, letters), random_text(max_lines, letters));
  }
}

TEST(DiffLines, LineEndIsPartOfTheLine) {
  const LineDiff d = diff_lines("a\nb\n", "a\nb");
  EXPECT_EQ(d.removed, (std::vector<bool>{false, true}));
  EXPECT_EQ(d.added, (std::vector<bool>{false, true}));
}

TEST(DiffLines, LargeRewrittenFileStaysFast) {
  std::string old_text, new_text;
  for (int i = 0; i < 200000; ++i) {
    old_text += "old " + std::to_string(i) + "\n";
    new_text += "new " + std::to_string(i) + "\n";
    if (i % 1000 == 0) {
      old_text += "shared\n";
      new_text += "shared\n";
    }
  }
  // The numbered lines occur on one side only and are marked before the search, which is left with
  // the 200 shared lines (i = 0, 1000, ... 199000).
  const LineDiff d = diff_lines(old_text, new_text);
  std::size_t kept = 0;
  for (bool r : d.removed) kept += !r;
  EXPECT_EQ(kept, 200u);
}

TEST(EditScript, RemovedLinesComeBeforeAddedOnesInARun) {
  const LineDiff d = diff_lines("k\nx\ny\nk\n", "k\np\nq\nk\n");
  std::string ops;
  for (const ScriptLine& s : edit_script(d)) {
    ops += s.op == LineOp::kContext ? ' ' : s.op == LineOp::kRemoved ? '-' : '+';
  }
  // The marks alone do not order x and y against p and q; edit_script puts the removed run first.
  EXPECT_EQ(ops, " --++ ");
}

}  // namespace
}  // namespace wick
