#include "workcopy/line_diff.h"

#include <cstddef>
#include <unordered_map>

namespace wick {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

namespace {

using Index = std::ptrdiff_t;

// Myers' divide-and-conquer over line ids: strip the common start and end,
// find the middle snake of the rest, and solve the two sides of it. Lines that
// take part in no common subsequence are marked in `removed` / `added`.
class MyersDiff {
 public:
  MyersDiff(const std::vector<int>& a, const std::vector<int>& b, std::vector<bool>& removed,
            std::vector<bool>& added)
      : a_(a), b_(b), removed_(removed), added_(added) {
    const Index n = static_cast<Index>(a.size());
    const Index m = static_cast<Index>(b.size());
    offset_ = (n + m + 1) / 2 + 1;
    forward_.assign(2 * offset_ + 1, 0);
    backward_.assign(2 * offset_ + 1, 0);
  }

  void run() { compare(0, static_cast<Index>(a_.size()), 0, static_cast<Index>(b_.size())); }

 private:
  struct Snake {
    Index x0, y0, x1, y1;  // relative to the sub-problem's start
  };

  void compare(Index a_lo, Index a_hi, Index b_lo, Index b_hi) {
    while (a_lo < a_hi && b_lo < b_hi && a_[a_lo] == b_[b_lo]) ++a_lo, ++b_lo;
    while (a_lo < a_hi && b_lo < b_hi && a_[a_hi - 1] == b_[b_hi - 1]) --a_hi, --b_hi;
    if (a_lo == a_hi || b_lo == b_hi) {
      for (Index i = a_lo; i < a_hi; ++i) removed_[i] = true;
      for (Index j = b_lo; j < b_hi; ++j) added_[j] = true;
      return;
    }
    const Snake s = middle_snake(a_lo, a_hi, b_lo, b_hi);
    const Index n = a_hi - a_lo, m = b_hi - b_lo;
    // Both sides are strictly smaller for any input whose ends differ; the
    // guard only keeps a slip from looping.
    if (s.x0 + s.y0 >= n + m || s.x1 + s.y1 <= 0) {
      for (Index i = a_lo; i < a_hi; ++i) removed_[i] = true;
      for (Index j = b_lo; j < b_hi; ++j) added_[j] = true;
      return;
    }
    compare(a_lo, a_lo + s.x0, b_lo, b_lo + s.y0);
    compare(a_lo + s.x1, a_hi, b_lo + s.y1, b_hi);
  }

  Index& fwd(Index k) { return forward_[k + offset_]; }
  Index& bwd(Index k) { return backward_[k + offset_]; }

  Snake middle_snake(Index a_lo, Index a_hi, Index b_lo, Index b_hi) {
    const Index n = a_hi - a_lo, m = b_hi - b_lo;
    const Index delta = n - m;
    const bool odd = (delta % 2) != 0;
    const Index max_d = (n + m + 1) / 2;
    fwd(1) = 0;
    bwd(1) = 0;
    for (Index d = 0; d <= max_d; ++d) {
      for (Index k = -d; k <= d; k += 2) {
        Index x = (k == -d || (k != d && fwd(k - 1) < fwd(k + 1))) ? fwd(k + 1) : fwd(k - 1) + 1;
        Index y = x - k;
        const Index x0 = x, y0 = y;
        while (x < n && y < m && a_[a_lo + x] == b_[b_lo + y]) ++x, ++y;
        fwd(k) = x;
        const Index kb = delta - k;
        if (odd && kb >= -(d - 1) && kb <= d - 1 && x + bwd(kb) >= n) return {x0, y0, x, y};
      }
      // The backward search runs on the reversed sequences: its x counts
      // lines from the end.
      for (Index k = -d; k <= d; k += 2) {
        Index x = (k == -d || (k != d && bwd(k - 1) < bwd(k + 1))) ? bwd(k + 1) : bwd(k - 1) + 1;
        Index y = x - k;
        const Index x0 = x, y0 = y;
        while (x < n && y < m && a_[a_hi - 1 - x] == b_[b_hi - 1 - y]) ++x, ++y;
        bwd(k) = x;
        const Index kf = delta - k;
        if (!odd && kf >= -d && kf <= d && x + fwd(kf) >= n) return {n - x, m - y, n - x0, m - y0};
      }
    }
    return {0, 0, 0, 0};  // not reached: the paths meet by round max_d
  }

  const std::vector<int>& a_;
  const std::vector<int>& b_;
  std::vector<bool>& removed_;
  std::vector<bool>& added_;
  Index offset_ = 0;
  std::vector<Index> forward_;
  std::vector<Index> backward_;
};

// One side's lines that the other side holds too, as ids, with their
// places; the side's other lines are marked as changed at once.
struct Matchable {
  std::vector<int> ids;
  std::vector<std::size_t> places;
};

Matchable matchable_lines(const std::vector<int>& ids, const std::vector<char>& in_other,
                          std::vector<bool>& changed) {
  Matchable side;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (in_other[ids[i]]) {
      side.ids.push_back(ids[i]);
      side.places.push_back(i);
    } else {
      changed[i] = true;
    }
  }
  return side;
}

}  // namespace

LineDiff diff_lines(std::string_view old_text, std::string_view new_text) {
  LineDiff diff;
  diff.old_lines = split_lines(old_text);
  diff.new_lines = split_lines(new_text);
  diff.removed.assign(diff.old_lines.size(), false);
  diff.added.assign(diff.new_lines.size(), false);

  // Lines become ids; a line that the other side does not hold at all can
  // never be matched, so it is marked at once and left out of the search.
  // That keeps the search short for files that were mostly rewritten without
  // changing which script is minimal.
  std::unordered_map<std::string_view, int> ids;
  std::vector<int> old_ids, new_ids;
  for (auto line : diff.old_lines) old_ids.push_back(ids.emplace(line, ids.size()).first->second);
  for (auto line : diff.new_lines) new_ids.push_back(ids.emplace(line, ids.size()).first->second);
  std::vector<char> in_old(ids.size(), 0), in_new(ids.size(), 0);
  for (int id : old_ids) in_old[id] = 1;
  for (int id : new_ids) in_new[id] = 1;

  const Matchable a = matchable_lines(old_ids, in_new, diff.removed);
  const Matchable b = matchable_lines(new_ids, in_old, diff.added);
  std::vector<bool> a_removed(a.ids.size(), false), b_added(b.ids.size(), false);
  MyersDiff(a.ids, b.ids, a_removed, b_added).run();
  for (std::size_t i = 0; i < a_removed.size(); ++i) {
    if (a_removed[i]) diff.removed[a.places[i]] = true;
  }
  for (std::size_t j = 0; j < b_added.size(); ++j) {
    if (b_added[j]) diff.added[b.places[j]] = true;
  }
  return diff;
}

std::vector<ScriptLine> edit_script(const LineDiff& diff) {
  std::vector<ScriptLine> script;
  const std::size_t n = diff.old_lines.size(), m = diff.new_lines.size();
  std::size_t i = 0, j = 0;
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

}  // namespace wick
