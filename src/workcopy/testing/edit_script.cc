/*
 * Merges the removed and added flags of a diff into one ordered list, moving a cursor through each
 * side.
 */
#include "workcopy/testing/edit_script.h"

#include "workcopy/line_diff.h"

namespace wick::testing {

std::vector<ScriptLine> edit_script(const LineDiff& diff) {
  std::vector<ScriptLine> script;
  const std::size_t n = diff.old_lines.size(), m = diff.new_lines.size();
  std::size_t i = 0, j = 0;
  // Both sides need equally many unflagged lines; with one left over, neither cursor would move.
  while (i < n || j < m) {
    if (i < n && j < m && !diff.removed[i] && !diff.added[j]) {
      script.push_back({LineOp::kContext, i++, j++});
      continue;
    }
    while (i < n && diff.removed[i]) script.push_back({LineOp::kRemoved, i++, j});
    while (j < m && diff.added[j]) script.push_back({LineOp::kAdded, i, j++});
  }
  return script;
}

}  // namespace wick::testing
