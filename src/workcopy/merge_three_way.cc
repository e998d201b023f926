/*
 * Merges two edited texts by diffing each against the base and walking both hunk lists in base
 * order. Hunks of the two sides that overlap or touch are gathered into one group; each side's
 * version of that base range is then built and compared, and the group yields one version or a
 * conflict block. Unchanged base lines are copied between groups. Lines and hunks are views into
 * the caller's texts, while the result owns its text.
 */
#include "workcopy/merge_three_way.h"

#include <algorithm>

#include "workcopy/line_diff.h"

namespace wick {
namespace {

// Expects hunks in base order. One that starts where the last ended is joined to it: [2,3) then
// [3,5) become [2,5) with both replacements in turn.
void add_hunk(std::vector<Hunk>& hunks, std::size_t start, std::size_t end, Lines replacement) {
  if (!hunks.empty() && hunks.back().end == start) {
    Hunk& last = hunks.back();
    last.end = end;
    last.replacement.insert(last.replacement.end(), replacement.begin(), replacement.end());
    return;
  }
  hunks.push_back(Hunk{start, end, std::move(replacement)});
}

bool ends_with_lf(std::string_view text) { return !text.empty() && text.back() == '\n'; }

void ensure_lf(std::string& out) {
  if (!out.empty() && out.back() != '\n') out += '\n';
}

void append(std::string& out, const Lines& lines) {
  for (std::string_view line : lines) out += line;
}

void append_range(std::string& out, const Lines& lines, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) out += lines[i];
}

// The hunks of one side, consumed in order as groups take them.
struct HunkQueue {
  const std::vector<Hunk>& hunks;
  std::size_t next = 0;

  bool empty() const { return next >= hunks.size(); }
  const Hunk& front() const { return hunks[next]; }
};

// Takes every hunk of `queue` that starts at or before `end` into `group`,
// raising `end` to cover it; true when it took any.
bool take_into(HunkQueue& queue, std::size_t& end, std::vector<Hunk>& group) {
  bool took = false;
  // Touching counts: with `end` at 1, a hunk [1,2) is taken too, so differing edits to
  // neighbouring lines meet in one group and conflict.
  while (!queue.empty() && queue.front().start <= end) {
    end = std::max(end, queue.front().end);
    group.push_back(queue.front());
    ++queue.next;
    took = true;
  }
  return took;
}

}  // namespace

std::vector<Hunk> line_hunks(std::string_view base_text, std::string_view side_text) {
  const LineDiff diff = diff_lines(base_text, side_text);
  const std::size_t n = diff.old_lines.size();
  const std::size_t m = diff.new_lines.size();
  std::vector<Hunk> hunks;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && !diff.removed[i] && !diff.added[j]) {
      ++i, ++j;
      continue;
    }
    // For base lines a, b, c and side lines a, x, c the walk gets here with i = j = 1; both runs
    // advance by one, giving hunk [1,2) replaced by x.
    const std::size_t start = i;
    const std::size_t new_start = j;
    while (i < n && diff.removed[i]) ++i;
    while (j < m && diff.added[j]) ++j;
    if (i == start && j == new_start) {
      // A common line on one side only cannot happen for a consistent diff;
      // treating the rest as changed keeps the walk finite regardless.
      i = n, j = m;
    }
    add_hunk(hunks, start, i, Lines(diff.new_lines.begin() + new_start, diff.new_lines.begin() + j));
  }
  return hunks;
}

Lines apply_hunks(const Lines& base, std::size_t from, std::size_t to, const std::vector<Hunk>& hunks) {
  Lines out;
  std::size_t at = from;
  for (const Hunk& hunk : hunks) {
    out.insert(out.end(), base.begin() + at, base.begin() + hunk.start);
    out.insert(out.end(), hunk.replacement.begin(), hunk.replacement.end());
    at = hunk.end;
  }
  out.insert(out.end(), base.begin() + at, base.begin() + to);
  return out;
}

MergeOutcome merge_three_way(std::string_view base, std::string_view ours, std::string_view theirs,
                             std::string_view ours_label, std::string_view theirs_label) {
  // These shortcuts return a side byte for byte, without the line end handling below.
  if (ours == theirs || base == theirs) return {std::string(ours), 0};
  if (base == ours) return {std::string(theirs), 0};

  const Lines base_lines = split_lines(base);
  const std::vector<Hunk> ours_hunks = line_hunks(base, ours);
  const std::vector<Hunk> theirs_hunks = line_hunks(base, theirs);
  HunkQueue a{ours_hunks};
  HunkQueue b{theirs_hunks};

  MergeOutcome outcome;
  std::string& out = outcome.text;
  out.reserve(std::max({base.size(), ours.size(), theirs.size()}));
  std::size_t next_base = 0;
  while (!a.empty() || !b.empty()) {
    const bool seed_from_b = a.empty() || (!b.empty() && b.front().start < a.front().start);
    const std::size_t group_start = seed_from_b ? b.front().start : a.front().start;
    std::size_t group_end = seed_from_b ? b.front().end : a.front().end;
    std::vector<Hunk> group_a, group_b;
    // Repeats because a hunk of one side can bring the other side's next one into reach. With ours
    // [1,3) and [5,7) and theirs [2,6), the first round takes [1,3) and [2,6), the second [5,7),
    // the third nothing: the group is [1,7).
    for (bool grew = true; grew;) {
      const bool took_a = take_into(a, group_end, group_a);
      const bool took_b = take_into(b, group_end, group_b);
      grew = took_a || took_b;
    }

    append_range(out, base_lines, next_base, group_start);
    ensure_lf(out);
    // Both versions span the same base range, which makes them comparable; a side with no hunks in
    // the group yields the plain base lines.
    const Lines ours_version = apply_hunks(base_lines, group_start, group_end, group_a);
    const Lines theirs_version = apply_hunks(base_lines, group_start, group_end, group_b);
    if (group_b.empty() || ours_version == theirs_version) {
      append(out, ours_version);
    } else if (group_a.empty()) {
      append(out, theirs_version);
    } else {
      out += "<<<<<<< ";
      out += ours_label;
      out += '\n';
      append(out, ours_version);
      ensure_lf(out);
      out += "=======\n";
      append(out, theirs_version);
      ensure_lf(out);
      out += ">>>>>>> ";
      out += theirs_label;
      out += '\n';
      ++outcome.conflicts;
    }
    ensure_lf(out);
    next_base = group_end;
  }
  append_range(out, base_lines, next_base, base_lines.size());
  ensure_lf(out);

  // The steps above end the output with a line end; it is dropped again only when none of the
  // three texts has one. Base "a\nb\nc", ours "x\nb\nc" and theirs "a\nb\ny" give "x\nb\ny". After
  // a conflict it stays, as it may close a marker line.
  if (!ends_with_lf(base) && !ends_with_lf(ours) && !ends_with_lf(theirs) && outcome.conflicts == 0 &&
      ends_with_lf(out)) {
    out.pop_back();
  }
  return outcome;
}

}  // namespace wick
