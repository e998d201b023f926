// The line diff as an edit script in reading order, the form the tests
// check a diff against: which lines are kept, removed and added.
#pragma once

#include <cstddef>
#include <vector>

namespace wick {
struct LineDiff;
}

namespace wick::testing {

enum class LineOp { kContext, kRemoved, kAdded };

struct ScriptLine {
  LineOp op;
  std::size_t old_index;  // the old line, or for an added line the next one
  std::size_t new_index;  // the new line, or for a removed line the next one
};

// The diff as one sequence of lines in reading order; within each changed
// run the removed lines come before the added ones.
std::vector<ScriptLine> edit_script(const LineDiff& diff);

}  // namespace wick::testing
