// Line diff of two texts (Myers' algorithm, linear space).
//
// Lines keep their line end, so "a\n" and a final "a" without one differ.
// The result marks which lines of each side are not part of the common
// subsequence; it is a minimal edit script.
#pragma once

#include <string_view>
#include <vector>

namespace wick {

// The lines of `text`, each with its "\n" when it has one; a final line end
// adds no empty line. The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

struct LineDiff {
  std::vector<std::string_view> old_lines;
  std::vector<std::string_view> new_lines;
  std::vector<bool> removed;  // per old line: only the old text has it
  std::vector<bool> added;    // per new line: only the new text has it
};

// The views of the result point into the two texts, which must outlive it.
LineDiff diff_lines(std::string_view old_text, std::string_view new_text);

}  // namespace wick
