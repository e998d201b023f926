#include "workcopy/line_diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

namespace wick {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Counted first, so that a large text's lines are stored once, without
  // the copies and the spare room of a growing vector.
  const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  lines.reserve(ends + (text.empty() || text.back() == '\n' ? 0 : 1));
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
  MyersDiff(const std::vector<int>& a, const std::vector<int>& b, std::vector<bool>& removed, std::vector<bool>& added)
      : a_(a), b_(b), removed_(removed), added_(added) {
    const Index n = static_cast<Index>(a.size());
    const Index m = static_cast<Index>(b.size());
    offset_ = (n + m + 1) / 2 + 1;
    // Zeroed by the allocator: a large table comes as fresh pages, and only
    // the diagonals the search reaches (about twice the number of edits) are
    // ever touched.
    const auto size = static_cast<std::size_t>(2 * offset_ + 1);
    forward_.reset(static_cast<Index*>(std::calloc(size, sizeof(Index))));
    backward_.reset(static_cast<Index*>(std::calloc(size, sizeof(Index))));
    if (!forward_ || !backward_) throw std::bad_alloc();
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
  struct Free {
    void operator()(Index* p) const { std::free(p); }
  };
  std::unique_ptr<Index[], Free> forward_;
  std::unique_ptr<Index[], Free> backward_;
};

// Numbers the distinct lines of both sides in one flat table (open
// addressing, linear probing), so that its memory is two arrays rather than
// a node per line.
class LineIds {
 public:
  LineIds(const std::vector<std::string_view>& old_lines, const std::vector<std::string_view>& new_lines) {
    std::size_t capacity = 16;
    const std::size_t lines = old_lines.size() + new_lines.size();
    while (capacity < lines + lines / 4) capacity *= 2;
    slots_.assign(capacity, 0);
    old_ids_ = number(old_lines);
    new_ids_ = number(new_lines);
  }

  std::size_t count() const { return firsts_.size(); }
  const std::vector<int>& old_ids() const { return old_ids_; }
  const std::vector<int>& new_ids() const { return new_ids_; }

 private:
  std::vector<int> number(const std::vector<std::string_view>& lines) {
    std::vector<int> ids;
    ids.reserve(lines.size());
    const std::size_t mask = slots_.size() - 1;
    for (std::string_view line : lines) {
      std::size_t at = std::hash<std::string_view>()(line) & mask;
      // A slot holds an id plus one; zero is free.
      while (slots_[at] != 0 && firsts_[slots_[at] - 1] != line) at = (at + 1) & mask;
      if (slots_[at] == 0) {
        firsts_.push_back(line);
        slots_[at] = static_cast<unsigned>(firsts_.size());
      }
      ids.push_back(static_cast<int>(slots_[at] - 1));
    }
    return ids;
  }

  std::vector<unsigned> slots_;
  std::vector<std::string_view> firsts_;  // each id's line
  std::vector<int> old_ids_, new_ids_;
};

// One side's lines that the other side holds too, as ids; the side's other
// lines are marked as changed at once.
std::vector<int> matchable_lines(const std::vector<int>& ids, const std::vector<char>& in_other,
                                 std::vector<bool>& changed) {
  std::vector<int> kept;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (in_other[ids[i]]) {
      kept.push_back(ids[i]);
    } else {
      changed[i] = true;
    }
  }
  return kept;
}

// Carries the marks of the matchable lines back to their places: the
// matchable lines are the unmarked ones, in order.
void mark_places(const std::vector<bool>& matchable_marks, std::vector<bool>& marks) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i]) continue;
    if (matchable_marks[next++]) marks[i] = true;
  }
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
  std::vector<int> a, b;
  {
    const LineIds ids(diff.old_lines, diff.new_lines);
    std::vector<char> in_old(ids.count(), 0), in_new(ids.count(), 0);
    for (int id : ids.old_ids()) in_old[id] = 1;
    for (int id : ids.new_ids()) in_new[id] = 1;
    a = matchable_lines(ids.old_ids(), in_new, diff.removed);
    b = matchable_lines(ids.new_ids(), in_old, diff.added);
  }
  std::vector<bool> a_removed(a.size(), false), b_added(b.size(), false);
  MyersDiff(a, b, a_removed, b_added).run();
  mark_places(a_removed, diff.removed);
  mark_places(b_added, diff.added);
  return diff;
}

}  // namespace wick
