/*
 * Renders a line diff as text: the positions of changed lines in the edit script are gathered
 * first, neighbours close enough to share context are grouped, and each group is printed as one
 * hunk. Hunk ranges are counted from the printed script slice itself, so a header agrees with the
 * lines under it.
 */
#include "output/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "output/line_diff.h"

namespace wick {
namespace {

constexpr std::size_t kContextLines = 3;

// "{start},{count}", the count left out when it is 1; an empty range names
// the line before it.
std::string hunk_range(std::size_t first_index, std::size_t count) {
  // Indexes count from 0 and printed lines from 1: (1, 14) gives "2,14" and (0, 1) gives "1". For
  // an empty range the index is already the number of the line before it, so (0, 0) gives "0,0".
  const std::size_t start = count == 0 ? first_index : first_index + 1;
  std::string text = std::to_string(start);
  if (count != 1) text += "," + std::to_string(count);
  return text;
}

void append_hunk(const LineDiff& diff, const std::vector<ScriptLine>& script, std::size_t begin,
                 std::size_t end, std::string& out) {
  std::size_t old_count = 0, new_count = 0;
  for (std::size_t e = begin; e < end; ++e) {
    if (script[e].op != LineOp::kAdded) ++old_count;
    if (script[e].op != LineOp::kRemoved) ++new_count;
  }
  out += "@@ -" + hunk_range(script[begin].old_index, old_count) + " +" +
         hunk_range(script[begin].new_index, new_count) + " @@\n";
  for (std::size_t e = begin; e < end; ++e) {
    const ScriptLine& line = script[e];
    std::string_view text;
    switch (line.op) {
      case LineOp::kContext:
        out += ' ';
        text = diff.old_lines[line.old_index];
        break;
      case LineOp::kRemoved:
        out += '-';
        text = diff.old_lines[line.old_index];
        break;
      case LineOp::kAdded:
        out += '+';
        text = diff.new_lines[line.new_index];
        break;
    }
    out += text;
    if (text.empty() || text.back() != '\n') out += "\n\\ No newline at end of file\n";
  }
}

}  // namespace

std::string format_file_diff(std::string_view path, std::string_view old_text,
                             std::string_view new_text) {
  const LineDiff diff = diff_lines(old_text, new_text);
  const std::vector<ScriptLine> script = edit_script(diff);

  std::vector<std::size_t> changes;
  for (std::size_t e = 0; e < script.size(); ++e) {
    if (script[e].op != LineOp::kContext) changes.push_back(e);
  }
  if (changes.empty()) return "";

  std::string out = "--- a/" + std::string(path) + "\n+++ b/" + std::string(path) + "\n";
  std::size_t first = 0;
  while (first < changes.size()) {
    std::size_t last = first;
    // The difference less one is the number of unchanged lines between: changes at 5 and 12 have
    // six and join, at 5 and 13 seven and split. Splitting only above six also keeps the contexts
    // of two hunks from overlapping.
    while (last + 1 < changes.size() && changes[last + 1] - changes[last] - 1 <= 2 * kContextLines) {
      ++last;
    }
    // Tested first because the unsigned subtraction would wrap near the script's start.
    const std::size_t begin = changes[first] >= kContextLines ? changes[first] - kContextLines : 0;
    const std::size_t end = std::min(script.size(), changes[last] + 1 + kContextLines);
    append_hunk(diff, script, begin, end, out);
    first = last + 1;
  }
  return out;
}

}  // namespace wick
