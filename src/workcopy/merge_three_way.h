// Line-based three-way merge of one text: base, ours and theirs give one
// text holding both sides' changes, with conflict markers where the two
// sides changed the same or touching lines differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

// A line keeps its "\n"; a carriage return before it is line content.
using Lines = std::vector<std::string_view>;

// One side's change against the base: base lines [start, end) replaced.
struct Hunk {
  std::size_t start = 0;
  std::size_t end = 0;  // == start for a pure insertion
  Lines replacement;    // empty for a pure deletion
};

struct MergeOutcome {
  std::string text;
  std::uint64_t conflicts = 0;
};

// The side's changes against the base, from the one line diff of the
// program, in base order; hunks that touch are joined. The views point into
// the two texts.
std::vector<Hunk> line_hunks(std::string_view base_text, std::string_view side_text);

// The base lines [from, to) with the hunks (all within the range, in order)
// applied.
Lines apply_hunks(const Lines& base, std::size_t from, std::size_t to, const std::vector<Hunk>& hunks);

// Merges; a conflict block is "<<<<<<< {ours_label}", ours, "=======",
// theirs, ">>>>>>> {theirs_label}", each marker on a line of its own.
MergeOutcome merge_three_way(std::string_view base, std::string_view ours, std::string_view theirs,
                             std::string_view ours_label, std::string_view theirs_label);

}  // namespace wick
