// Diffing and merging one 10 MB file with changes spread through it.
#include <string>

#include "workcopy/line_diff.h"
#include "workcopy/merge_three_way.h"
#include "workcopy/testing/bench_clock.h"

using namespace wick;

// Builds the three texts in memory first, so that the timed lambdas measure the diff and the
// merges alone.
int main() {
  std::string base, ours, theirs;
  for (int i = 0; base.size() < 10'000'000; ++i) {
    const std::string line = "key_" + std::to_string(i) + " = \"value number " + std::to_string(i) + "\"\n";
    base += line;
    ours += (i % 1000 == 0) ? "# ours " + line : line;
    theirs += (i % 1000 == 500) ? "# theirs " + line : line;
  }
  testing::report_best("diff_lines of a 10 MB file, 0.1% lines changed", 3, [&] { (void)diff_lines(base, ours); });
  testing::report_best("merge_three_way of a 10 MB file, both sides changed", 3,
                       [&] { (void)merge_three_way(base, ours, theirs, "working copy", "r2"); });
  std::string rewritten;
  // Each line holds the word "value", so each line of this text differs from both base and ours.
  for (char c : ours) rewritten += (c == 'v') ? 'V' : c;
  testing::report_best("merge_three_way of a 10 MB file, theirs rewritten whole", 1,
                       [&] { (void)merge_three_way(base, ours, rewritten, "working copy", "r2"); });
  return 0;
}
