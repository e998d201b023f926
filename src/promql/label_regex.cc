#include "promql/label_regex.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <re2/re2.h>
#include <unicode/uset.h>

#include "core/text.h"

namespace wick::promql {
namespace {

// Go's bounds: the height of the parse tree, the size of the compiled
// program (instructions of 40 bytes in 128 MiB) and the runes held by the
// nodes (4 bytes each in 128 MiB; a class holds two per range).
constexpr std::int64_t kMaxHeight = 1000;
constexpr std::int64_t kMaxSize = (std::int64_t{128} << 20) / 40;
constexpr std::int64_t kMaxRunes = (std::int64_t{128} << 20) / 4;

// Script names that RE2's Unicode tables know and Go 1.19's (Unicode 13)
// do not.
constexpr std::array<std::string_view, 7> kScriptsGoLacks = {
    "Cypro_Minoan", "Kawi", "Nag_Mundari", "Old_Uyghur", "Tangsa", "Toto", "Vithkuqi",
};

// RE2 parses a pattern before it compiles it; given no memory to compile
// in, it fails with ErrorPatternTooLarge exactly when the syntax is right.
// So the syntax is checked without building a program, however large.
constexpr int kNoCompileMemory = 3;

std::optional<std::string> syntax_error(const std::string& pattern) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_max_mem(kNoCompileMemory);
  const RE2 re(pattern, options);
  if (re.ok() || re.error_code() == RE2::ErrorPatternTooLarge) return std::nullopt;
  return re.error();
}

// The runes of the class \p{name} as Go holds it: two per range of Go
// 1.19's tables, which are of Unicode 13, the characters of that age in ICU's.
std::int64_t unicode_class_runes(std::string_view name) {
  if (name == "Any") return 2;
  std::u16string pattern = u"[\\p{";
  pattern.append(name.begin(), name.end());
  pattern += u"}&\\p{Age=13.0}]";
  UErrorCode status = U_ZERO_ERROR;
  USet* set = uset_openPattern(pattern.c_str(), static_cast<int32_t>(pattern.size()), &status);
  const std::int64_t ranges = U_SUCCESS(status) ? uset_getItemCount(set) : 1;
  if (set) uset_close(set);
  return 2 * ranges;
}

// The runes of the small classes (\d, \s, [:alpha:] ...), a few ranges.
constexpr std::int64_t kSmallClassRunes = 6;

bool is_ascii_word(char c) { return is_ascii_alnum(c) || c == '_'; }

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t utf8_length(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// What counts of a node of the tree that Go's parser builds: its height,
// the size of its compiled program, and whether it matches the empty text
// (there, every empty-width assertion but \b holds).
enum class ShapeOp : std::uint8_t {
  Literal,
  CharClass,
  EmptyWidth,
  EmptyMatch,
  Capture,
  Repeat,
  Concat,
  Alternate,
  // Marks on the parse stack.
  LeftParen,
  VerticalBar,
};

// How an alternation begins and ends: Go merges runs of alternatives that
// are single characters, and runs of empty ones.
enum class Edge : std::uint8_t { Other, CharLike, Empty };

struct Shape {
  ShapeOp op = ShapeOp::EmptyMatch;
  std::int64_t height = 1;
  std::int64_t size = 1;
  bool empty = false;
  std::int64_t runes = 0;        // Literal
  bool fold = false;             // Literal: case-folded; LeftParen: the (?i) flag before the group
  std::int64_t class_runes = 0;  // CharClass, as pushed
  bool capture = false;          // LeftParen
  bool wrapper = false;          // LeftParen: the group ^(?: ... )$ puts around the pattern
  // Concat and Alternate, for hoisting into a parent of the same op: the
  // number of operands, the tallest, the sum of their sizes.
  std::int64_t count = 0;
  std::int64_t operand_height = 0;
  std::int64_t operand_size = 0;
  Edge first = Edge::Other;  // Alternate
  Edge last = Edge::Other;
};

bool is_mark(const Shape& n) { return n.op == ShapeOp::LeftParen || n.op == ShapeOp::VerticalBar; }
bool char_like(const Shape& n) { return (n.op == ShapeOp::Literal && n.runes == 1) || n.op == ShapeOp::CharClass; }
Edge edge_of(const Shape& n) {
  return char_like(n) ? Edge::CharLike : n.op == ShapeOp::EmptyMatch ? Edge::Empty : Edge::Other;
}

Shape leaf(ShapeOp op, bool empty) {
  Shape n;
  n.op = op;
  n.empty = empty;
  return n;
}

Shape literal_node(bool fold) {
  Shape n = leaf(ShapeOp::Literal, false);
  n.runes = 1;
  n.fold = fold;
  return n;
}

// Follows Go's regexp parser (regexp/syntax, Perl flags; promtool 2.42 is
// built with Go 1.19) over the anchored form ^(?:pattern)$ of a pattern,
// keeping of each node only what the limits and the empty text need. It
// takes any text; the syntax is RE2's to judge. The tree is the one Go
// builds: literal runs merged, groups dissolved, concatenations and
// alternations hoisted, runs of single characters and of empty
// alternatives merged. Two things are not followed: Go's factoring of
// common prefixes out of alternatives, so that an alternation may count a
// little higher than in Go; and Go's sparing of small patterns from the
// size count (it starts counting only past a number of nodes), so that a
// program is held to its limit wherever it passes it.
class GoTree {
 public:
  explicit GoTree(std::string_view pattern) : p_(pattern) {}

  // Nothing when the pattern is within Go's limits; else the reason.
  std::optional<std::string> run() {
    while (at_ < p_.size() && !error_) step();
    if (error_) return error_;
    concat();
    if (swap_vertical_bar()) stack_.pop_back();
    alternate();
    if (error_) return error_;
    matches_empty_ = !stack_.empty() && stack_.back().empty;
    return std::nullopt;
  }

  bool matches_empty() const { return matches_empty_; }

 private:
  void fail(std::string reason) {
    if (!error_) error_ = std::move(reason);
  }

  void check(const Shape& n) {
    if (n.height > kMaxHeight) fail("expression nests too deeply");
    if (n.size > kMaxSize) fail("expression too large");
  }

  // Two literals on top of the stack with the same case folding become one.
  void maybe_concat() {
    const std::size_t n = stack_.size();
    if (n < 2) return;
    Shape& top = stack_[n - 1];
    Shape& below = stack_[n - 2];
    if (top.op != ShapeOp::Literal || below.op != ShapeOp::Literal || top.fold != below.fold) return;
    below.runes += top.runes;
    below.size = below.runes;
    stack_.pop_back();
  }

  void push(Shape n) {
    runes_ += n.op == ShapeOp::Literal ? n.runes : n.class_runes;
    if (runes_ > kMaxRunes) fail("expression too large");
    maybe_concat();
    stack_.push_back(n);
    check(stack_.back());
  }

  void push_class(std::int64_t runes) {
    Shape n = leaf(ShapeOp::CharClass, false);
    n.class_runes = runes;
    push(n);
  }

  void literal() { push(literal_node(fold_)); }

  // Applies a repetition to the top of the stack: min and max as in
  // x{min,max}, max -1 for no upper bound.
  void repeat(int min, int max, bool star_plus_quest) {
    if (stack_.empty() || is_mark(stack_.back())) return;  // RE2 refused it
    const Shape sub = stack_.back();
    Shape r = leaf(ShapeOp::Repeat, min == 0 || sub.empty);
    r.height = sub.height + 1;
    if (star_plus_quest) {
      r.size = (max == -1 && min == 0 ? 2 : 1) + sub.size;  // x* x+ x?
    } else if (max == -1) {
      r.size = min == 0 ? 2 + sub.size : 1 + min * sub.size;
    } else {
      r.size = max * sub.size + (max - min);
    }
    r.size = std::max<std::int64_t>(1, r.size);
    stack_.back() = r;
    check(r);
  }

  std::size_t operands_start() const {
    std::size_t i = stack_.size();
    while (i > 0 && !is_mark(stack_[i - 1])) --i;
    return i;
  }

  void concat() {
    maybe_concat();
    const std::size_t start = operands_start();
    if (start == stack_.size()) {
      push(leaf(ShapeOp::EmptyMatch, true));
      return;
    }
    Shape n = stack_[start];
    if (stack_.size() - start > 1) {
      n = leaf(ShapeOp::Concat, true);
      for (std::size_t i = start; i < stack_.size(); ++i) {
        const Shape& s = stack_[i];
        const bool hoist = s.op == ShapeOp::Concat;
        n.count += hoist ? s.count : 1;
        n.operand_height = std::max(n.operand_height, hoist ? s.operand_height : s.height);
        n.operand_size += hoist ? s.operand_size : s.size;
        n.empty = n.empty && s.empty;
      }
      n.height = n.operand_height + 1;
      n.size = std::max<std::int64_t>(1, n.operand_size);
    }
    stack_.resize(start);
    push(n);
  }

  void alternate() {
    const std::size_t start = operands_start();
    if (start == stack_.size()) return;  // not reached: every alternative is something
    Shape n = stack_[start];
    if (stack_.size() - start > 1) {
      n = leaf(ShapeOp::Alternate, false);
      for (std::size_t i = start; i < stack_.size(); ++i) {
        const Shape& s = stack_[i];
        if (s.op == ShapeOp::Alternate) {
          add_alternatives(n, s.first, s.last, s.count, s.operand_height, s.operand_size, s.empty);
        } else {
          add_alternatives(n, edge_of(s), edge_of(s), 1, s.height, s.size, s.empty);
        }
      }
      if (n.count == 1) {
        // Everything merged into one character class or one empty match.
        n = n.first == Edge::CharLike ? leaf(ShapeOp::CharClass, false) : leaf(ShapeOp::EmptyMatch, true);
      } else {
        n.height = n.operand_height + 1;
        n.size = n.operand_size + n.count - 1;
      }
    }
    stack_.resize(start);
    push(n);
  }

  // Appends alternatives to an alternation; a run of single characters or
  // of empty matches across the junction becomes one alternative (each of
  // those is one instruction high and large).
  static void add_alternatives(Shape& n, Edge first, Edge last, std::int64_t count, std::int64_t height,
                               std::int64_t size, bool empty) {
    if (n.count > 0 && first != Edge::Other && n.last == first) {
      --count;
      --size;
    }
    if (n.count == 0) n.first = first;
    n.last = count > 0 || n.count == 0 ? last : n.last;
    n.count += count;
    n.operand_height = std::max(n.operand_height, height);
    n.operand_size += size;
    n.empty = n.empty || empty;
  }

  // An alternative above a '|' mark goes below it, merged into the one
  // before when both are single characters or character classes.
  bool swap_vertical_bar() {
    const std::size_t n = stack_.size();
    if (n >= 3 && stack_[n - 2].op == ShapeOp::VerticalBar && char_like(stack_[n - 1]) && char_like(stack_[n - 3])) {
      stack_[n - 3] = leaf(ShapeOp::CharClass, false);
      stack_.pop_back();
      return true;
    }
    if (n >= 2 && stack_[n - 2].op == ShapeOp::VerticalBar) {
      std::swap(stack_[n - 1], stack_[n - 2]);
      return true;
    }
    return false;
  }

  void vertical_bar() {
    concat();
    if (!swap_vertical_bar()) push(leaf(ShapeOp::VerticalBar, false));
  }

  void right_paren() {
    concat();
    if (swap_vertical_bar()) stack_.pop_back();
    alternate();
    const std::size_t n = stack_.size();
    if (n < 2 || stack_[n - 2].op != ShapeOp::LeftParen) return;  // RE2 refused it
    const Shape inner = stack_[n - 1];
    const Shape paren = stack_[n - 2];
    // The pattern closes the group put around it, and opens another that
    // the closing parenthesis put after it closes: ^(?:a)|(b)$. Go parses
    // the pattern as written too, and there the parenthesis is unmatched.
    if (paren.wrapper && at_ + 2 != p_.size()) {
      fail("unexpected ): " + std::string(p_.substr(4, p_.size() - 6)));
      return;
    }
    stack_.resize(n - 2);
    fold_ = paren.fold;
    if (!paren.capture) {
      push(inner);  // a literal's runes count again, as in Go
      return;
    }
    Shape capture = leaf(ShapeOp::Capture, inner.empty);
    capture.height = inner.height + 1;
    capture.size = 2 + inner.size;
    push(capture);
  }

  void left_paren(bool capture) {
    Shape paren = leaf(ShapeOp::LeftParen, false);
    paren.capture = capture;
    paren.fold = fold_;
    paren.wrapper = !seen_paren_;
    seen_paren_ = true;
    push(paren);
  }

  // (?P<name>, (?flags) or (?flags: at at_.
  void perl_flags() {
    if (p_.substr(at_, 4) == "(?P<") {
      const std::size_t close = p_.find('>', at_);
      if (close == std::string_view::npos) {
        fail("invalid named capture group: " + std::string(p_.substr(at_)));
        return;
      }
      // Go takes ASCII letters, digits and '_'; RE2 more.
      const std::string_view name = p_.substr(at_ + 4, close - (at_ + 4));
      if (name.empty() || !std::all_of(name.begin(), name.end(), is_ascii_word)) {
        fail("invalid named capture group: " + std::string(p_.substr(at_, close + 1 - at_)));
        return;
      }
      left_paren(true);
      at_ = close + 1;
      return;
    }
    bool fold = fold_;
    bool negated = false;
    for (std::size_t i = at_ + 2; i < p_.size(); ++i) {
      const char c = p_[i];
      if (c == 'i') {
        fold = !negated;
      } else if (c == '-') {
        negated = true;
      } else if (c == ':' || c == ')') {
        if (c == ':') left_paren(false);
        fold_ = fold;
        at_ = i + 1;
        return;
      }
    }
    at_ = p_.size();  // RE2 refused it
  }

  // The rune of the escape at `i` (a backslash), one that stands for a
  // single character; `i` moves past it.
  char32_t escaped_rune(std::size_t& i) const {
    const std::size_t n = p_.size();
    if (i + 1 >= n) {
      i = n;
      return 0;
    }
    const char c = p_[i + 1];
    if (c == '0' || (c >= '1' && c <= '7' && i + 2 < n && is_octal_digit(p_[i + 2]))) {
      char32_t r = static_cast<char32_t>(c - '0');
      i += 2;
      for (int k = 1; k < 3 && i < n && is_octal_digit(p_[i]); ++k, ++i) r = r * 8 + static_cast<char32_t>(p_[i] - '0');
      return r;
    }
    if (c == 'x') {
      char32_t r = 0;
      if (i + 2 < n && p_[i + 2] == '{') {
        std::size_t j = i + 3;
        for (; j < n && p_[j] != '}'; ++j) r = r * 16 + static_cast<char32_t>(std::max(0, hex_digit_value(p_[j])));
        i = std::min(n, j + 1);
        return r;
      }
      for (std::size_t j = i + 2; j < std::min(n, i + 4); ++j) {
        r = r * 16 + static_cast<char32_t>(std::max(0, hex_digit_value(p_[j])));
      }
      i = std::min(n, i + 4);
      return r;
    }
    static constexpr std::string_view kControls = "afnrtv";
    static constexpr std::string_view kControlValues = "\a\f\n\r\t\v";
    if (const auto k = kControls.find(c); k != std::string_view::npos) {
      i += 2;
      return static_cast<char32_t>(kControlValues[k]);
    }
    i += 1 + utf8_length(c);
    return static_cast<char32_t>(static_cast<unsigned char>(c));  // punctuation, escaped
  }

  // The rune at `i`, plain or escaped; `i` moves past it. Runes beyond
  // ASCII are told apart by their encoding only.
  char32_t class_rune(std::size_t& i) const {
    if (p_[i] == '\\') return escaped_rune(i);
    const std::size_t length = utf8_length(p_[i]);
    char32_t r = 0;
    for (std::size_t k = 0; k < length && i < p_.size(); ++k, ++i) r = r << 8 | static_cast<unsigned char>(p_[i]);
    return r;
  }

  // \pX, \PX or \p{Name} at `i`: its name (without a leading ^), with `i`
  // past it. Names Go does not know are refused.
  std::string_view unicode_class(std::size_t& i) {
    const std::size_t start = i;
    std::string_view name;
    if (i + 2 < p_.size() && p_[i + 2] == '{') {
      const std::size_t close = p_.find('}', i);
      const std::size_t end = close == std::string_view::npos ? p_.size() : close;
      name = p_.substr(i + 3, end - (i + 3));
      i = std::min(p_.size(), end + 1);
    } else {
      const std::size_t length = i + 2 < p_.size() ? utf8_length(p_[i + 2]) : 0;
      name = p_.substr(std::min(p_.size(), i + 2), length);
      i = std::min(p_.size(), i + 2 + length);
    }
    if (name.starts_with('^')) name.remove_prefix(1);
    if (std::find(kScriptsGoLacks.begin(), kScriptsGoLacks.end(), name) != kScriptsGoLacks.end()) {
      fail("invalid character class range: " + std::string(p_.substr(start, i - start)));
    }
    return name;
  }

  std::int64_t runes_of(std::string_view name) {
    for (const auto& [known, runes] : class_runes_) {
      if (known == name) return runes;
    }
    class_runes_.emplace_back(name, unicode_class_runes(name));
    return class_runes_.back().second;
  }

  void escape() {
    const char c = at_ + 1 < p_.size() ? p_[at_ + 1] : '\0';
    switch (c) {
      case 'A':
      case 'z':
      case 'B':
        push(leaf(ShapeOp::EmptyWidth, true));
        at_ += 2;
        return;
      case 'b':  // no word boundary in the empty text
        push(leaf(ShapeOp::EmptyWidth, false));
        at_ += 2;
        return;
      case 'C':  // any byte: RE2 takes it, Go does not
        fail("invalid escape sequence \\C");
        return;
      case 'Q': {
        const std::size_t close = p_.find("\\E", at_ + 2);
        const std::size_t end = close == std::string_view::npos ? p_.size() : close;
        for (std::size_t i = at_ + 2; i < end; i += utf8_length(p_[i])) literal();
        at_ = close == std::string_view::npos ? end : end + 2;
        return;
      }
      case 'p':
      case 'P': {
        const bool negated = c == 'P' || (at_ + 3 < p_.size() && p_[at_ + 2] == '{' && p_[at_ + 3] == '^');
        const std::string_view name = unicode_class(at_);
        // The line and paragraph separators are one character each.
        if (!negated && (name == "Zl" || name == "Zp")) {
          Shape n = literal_node(false);
          runes_ += 1;  // the class's second rune
          push(n);
        } else {
          push_class(runes_of(name));
        }
        return;
      }
      case 'd':
      case 'D':
      case 's':
      case 'S':
      case 'w':
      case 'W':
        push_class(kSmallClassRunes);
        at_ += 2;
        return;
      default:
        escaped_rune(at_);
        literal();
        return;
    }
  }

  // A bracketed class. One that holds a single character is a literal in
  // Go, and so is one of an ASCII letter in both cases.
  void bracket_class() {
    std::size_t i = at_ + 1;
    const std::size_t n = p_.size();
    const bool negated = i < n && p_[i] == '^';
    if (negated) ++i;
    bool simple = !negated;
    std::vector<char32_t> runes;
    std::int64_t class_runes = negated ? 2 : 0;
    for (bool first = true; i < n && (p_[i] != ']' || first); first = false) {
      if (p_[i] == '[' && i + 1 < n && p_[i + 1] == ':') {
        if (const std::size_t close = p_.find(":]", i + 2); close != std::string_view::npos) {
          i = close + 2;
          simple = false;
          class_runes += kSmallClassRunes;
          continue;
        }
      }
      if (p_[i] == '\\' && i + 1 < n && (p_[i + 1] == 'p' || p_[i + 1] == 'P')) {
        class_runes += runes_of(unicode_class(i));
        simple = false;
        continue;
      }
      if (p_[i] == '\\' && i + 1 < n && std::string_view("dDsSwW").find(p_[i + 1]) != std::string_view::npos) {
        i += 2;
        simple = false;
        class_runes += kSmallClassRunes;
        continue;
      }
      const char32_t lo = class_rune(i);
      char32_t hi = lo;
      if (i + 1 < n && p_[i] == '-' && p_[i + 1] != ']') {
        ++i;
        hi = class_rune(i);
      }
      if (lo != hi) simple = false;
      class_runes += 2;
      if (simple && std::find(runes.begin(), runes.end(), lo) == runes.end()) runes.push_back(lo);
    }
    at_ = std::min(n, i + 1);
    if (simple && fold_) {
      // Case folding adds the other case of each letter; k and s have a
      // third form beyond ASCII, and other letters beyond ASCII are not
      // looked into.
      for (std::size_t k = 0, count = runes.size(); k < count; ++k) {
        const char32_t r = runes[k];
        const char32_t lower = r | 0x20;
        if (r >= 0x80 || lower == 'k' || lower == 's') simple = false;
        const bool letter = lower >= 'a' && lower <= 'z';
        if (letter && std::find(runes.begin(), runes.end(), r ^ 0x20) == runes.end()) runes.push_back(r ^ 0x20);
      }
    }
    // Go counts the class's runes as it pushes it, before it turns it
    // into a literal.
    if (simple && runes.size() == 1) {
      runes_ += 1;
      push(literal_node(false));
    } else if (simple && runes.size() == 2 && (runes[0] ^ runes[1]) == 0x20 && (runes[0] | 0x20) >= 'a' &&
               (runes[0] | 0x20) <= 'z' && (runes[0] | 0x20) != 'k' && (runes[0] | 0x20) != 's') {
      runes_ += 3;
      push(literal_node(true));
    } else {
      push_class(class_runes);
    }
  }

  // {min}, {min,} or {min,max} at at_, as Go reads it: no leading zeros.
  // Nothing when the text is not a repetition (its '{' is then literal).
  std::optional<std::pair<int, int>> counted_repeat(std::size_t& end) const {
    std::size_t i = at_ + 1;
    const auto number = [&](int& value) {
      const std::size_t start = i;
      if (i >= p_.size() || p_[i] < '0' || p_[i] > '9') return false;
      if (p_[i] == '0' && i + 1 < p_.size() && is_ascii_digit(p_[i + 1])) return false;
      value = 0;
      for (; i < p_.size() && is_ascii_digit(p_[i]); ++i) value = std::min(value * 10 + (p_[i] - '0'), 100000);
      return i > start;
    };
    int min = 0;
    int max = 0;
    if (!number(min)) return std::nullopt;
    if (i < p_.size() && p_[i] == ',') {
      ++i;
      if (i < p_.size() && p_[i] == '}') {
        max = -1;
      } else if (!number(max)) {
        return std::nullopt;
      }
    } else {
      max = min;
    }
    if (i >= p_.size() || p_[i] != '}') return std::nullopt;
    end = i + 1;
    return std::pair{min, max};
  }

  void skip_non_greedy() {
    if (at_ < p_.size() && p_[at_] == '?') ++at_;
  }

  void step() {
    switch (p_[at_]) {
      case '(':
        if (at_ + 1 < p_.size() && p_[at_ + 1] == '?') {
          perl_flags();
        } else {
          left_paren(true);
          ++at_;
        }
        return;
      case '|':
        vertical_bar();
        ++at_;
        return;
      case ')':
        right_paren();
        ++at_;
        return;
      case '^':
      case '$':
        push(leaf(ShapeOp::EmptyWidth, true));
        ++at_;
        return;
      case '.':
        push(leaf(ShapeOp::CharClass, false));
        ++at_;
        return;
      case '[':
        bracket_class();
        return;
      case '*':
      case '+':
      case '?': {
        const char op = p_[at_];
        repeat(op == '+' ? 1 : 0, op == '?' ? 1 : -1, true);
        ++at_;
        skip_non_greedy();
        return;
      }
      case '{': {
        std::size_t end = 0;
        if (const auto counts = counted_repeat(end)) {
          repeat(counts->first, counts->second, false);
          at_ = end;
          skip_non_greedy();
        } else {
          literal();
          ++at_;
        }
        return;
      }
      case '\\':
        escape();
        return;
      default:
        literal();
        at_ += utf8_length(p_[at_]);
        return;
    }
  }

  std::string_view p_;
  std::size_t at_ = 0;
  bool fold_ = false;
  std::vector<Shape> stack_;
  std::optional<std::string> error_;
  bool matches_empty_ = false;
  std::int64_t runes_ = 0;
  bool seen_paren_ = false;
  // Rune counts of the \p classes met, by name.
  std::vector<std::pair<std::string_view, std::int64_t>> class_runes_;
};

}  // namespace

Result<bool> check_label_regex(std::string_view pattern) {
  const auto refuse = [&](const std::string& reason) {
    return Error("invalid regular expression \"" + std::string(pattern) + "\": " + reason);
  };
  const std::string anchored = "^(?:" + std::string(pattern) + ")$";
  // Go's limits first: they also bound the work RE2 does on a pattern
  // made to be expensive. Where the anchored form is valid, the pattern
  // as written is too unless its parentheses pair with the ones put around
  // it, which the tree finds.
  GoTree tree(anchored);
  if (auto error = tree.run()) return refuse(*error);
  if (auto error = syntax_error(anchored)) return refuse(*error);
  return tree.matches_empty();
}

}  // namespace wick::promql
