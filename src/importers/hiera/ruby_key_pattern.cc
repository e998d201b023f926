/*
 * Decides whether a pattern stays within syntax that Ruby and RE2 read alike, and only then
 * compiles it with RE2. The constructor runs a recursive descent over the text: an alternation
 * reads sequences, a sequence reads atoms, and a group atom reads an alternation one level deeper.
 * These steps share one cursor and one fault; once a fault is set the loops stop and it becomes
 * the reading and its reason. Matching goes to the compiled expression and answers false where
 * there is none.
 */
#include "importers/hiera/ruby_key_pattern.h"

#include <cctype>
#include <optional>

#include <re2/re2.h>

namespace wick {

namespace {

constexpr std::string_view kMeta = ".^$|()[]{}*+?\\";

// The range test comes first so that bytes from 0x80 up fail whether char is signed (they are
// negative) or not.
bool is_ascii_punct(char c) { return c > 0x20 && c < 0x7f && std::ispunct(static_cast<unsigned char>(c)) != 0; }

bool is_literal(char c) { return c >= 0x20 && c < 0x7f && kMeta.find(c) == std::string_view::npos; }

// Reads the syntax both Ruby and RE2 read alike on key names of one line:
// literal ASCII text, escaped punctuation, ".", the classes \d \w \s and
// their negations, the anchors ^ $ \A \z \b \B, groups "(...)" and
// "(?:...)", "|", simple bracket classes, and "*", "+", "?" with their lazy
// forms after an atom. The faults Ruby is known to refuse are named in its
// words.
class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  // Nothing where the pattern is read; else the reading and why.
  std::optional<std::pair<RubyKeyPattern::Reading, std::string>> check() {
    // At depth 0 no group is open to take a ")", so the descent stops in front of it, as with
    // "^telegraf::)".
    alternation(0);
    if (!fault_ && at_ < text_.size() && text_[at_] == ')') refuse("unmatched close parenthesis");
    return fault_;
  }

 private:
  // The first fault is kept: callers still unwinding cannot replace it with a later one.
  void refuse(std::string why) {
    if (!fault_) fault_ = {{RubyKeyPattern::Reading::refused_by_ruby, std::move(why)}};
  }
  void unread(std::string why) {
    if (!fault_) fault_ = {{RubyKeyPattern::Reading::not_read, std::move(why)}};
  }

  // A branch may be empty: in "a|" the second sequence returns at once without a fault.
  void alternation(int depth) {
    sequence(depth);
    while (!fault_ && at_ < text_.size() && text_[at_] == '|') {
      ++at_;
      sequence(depth);
    }
  }

  void sequence(int depth) {
    // Starts false for each branch and is cleared after each repetition, so "^*" and "a|*" are
    // both unread.
    bool quantifiable = false;
    while (!fault_ && at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '|' || c == ')') return;
      if (c == '*' || c == '+' || c == '?') {
        if (!quantifiable) return unread("a repetition with nothing before it to repeat");
        ++at_;
        if (at_ < text_.size() && text_[at_] == '?') ++at_;
        if (at_ < text_.size() && (text_[at_] == '*' || text_[at_] == '+' || text_[at_] == '?' || text_[at_] == '{')) {
          return unread("a repetition of a repetition");
        }
        quantifiable = false;
        continue;
      }
      quantifiable = atom(depth);
    }
    if (!fault_ && depth > 0 && at_ >= text_.size()) refuse("end pattern with unmatched parenthesis");
  }

  // Reads one atom; whether a repetition may follow it.
  bool atom(int depth) {
    const char c = text_[at_];
    // Anchors take up no text, so they return false and a repetition after them is unread.
    if (c == '^' || c == '$') {
      ++at_;
      return false;
    }
    if (c == '.') {
      ++at_;
      return true;
    }
    if (c == '(') {
      ++at_;
      if (at_ < text_.size() && text_[at_] == '?') {
        if (at_ + 1 >= text_.size() || text_[at_ + 1] != ':') {
          unread("a group of Ruby's own (\"(?\")");
          return false;
        }
        at_ += 2;
      }
      alternation(depth + 1);
      if (fault_) return false;
      if (at_ >= text_.size()) {
        refuse("end pattern with unmatched parenthesis");
        return false;
      }
      // Without a fault the inner alternation can only have stopped at the closing parenthesis.
      ++at_;  // ')'
      return true;
    }
    if (c == '[') return bracket();
    if (c == '\\') return escape(false);
    if (c == '{') {
      unread("\"{\", which Ruby and this program read otherwise");
      return false;
    }
    if (!is_literal(c)) {
      unread("a character other than printable ASCII");
      return false;
    }
    ++at_;
    return true;
  }

  // An escape, in a bracket class or out of it; whether a repetition may
  // follow it.
  bool escape(bool in_class) {
    if (at_ + 1 >= text_.size()) {
      refuse("too short escape sequence");
      return false;
    }
    const char e = text_[at_ + 1];
    at_ += 2;
    if (std::string_view("dDwWsS").find(e) != std::string_view::npos) return true;
    // Zero-width outside a class, so not repeatable. Inside one they fall through to unread; there
    // Ruby takes \b as a backspace.
    if (!in_class && std::string_view("AzbB").find(e) != std::string_view::npos) return false;
    if (is_ascii_punct(e)) return true;
    unread(std::string("the escape \\") + e);
    return false;
  }

  // Reads a whole class up to its "]". `empty` stays true until a member is read, which tells
  // "[]a]" and "[^]a]" from a class that is closing.
  bool bracket() {
    ++at_;  // '['
    if (at_ < text_.size() && text_[at_] == '^') ++at_;
    bool empty = true;
    while (!fault_) {
      if (at_ >= text_.size()) {
        refuse("premature end of char-class");
        return false;
      }
      const char c = text_[at_];
      if (c == ']') {
        if (empty) unread("a bracket class that begins with \"]\"");
        ++at_;
        return !fault_;
      }
      if (c == '[' || (c == '&' && at_ + 1 < text_.size() && text_[at_ + 1] == '&')) {
        unread("a bracket class within a bracket class, or \"&&\"");
        return false;
      }
      if (c == '\\') {
        // The result is dropped since repetition has no meaning here; a fault ends the loop
        // through its condition.
        escape(true);
        empty = false;
        continue;
      }
      // Metacharacters that stand for themselves inside a class are let in besides the plain
      // literals.
      if (!is_literal(c) && c != '^' && c != '$' && c != '.' && c != '|' && c != '(' && c != ')' && c != '*' &&
          c != '+' && c != '?' && c != '{' && c != '}') {
        unread("a character other than printable ASCII");
        return false;
      }
      // In "[-a-z_]" the first "-" is a literal because the class is still empty, "a-z" is taken
      // as one range, then "_" alone. In "[a-]" the "-" stands before "]" and is a literal too. In
      // "[a-c-e]" the second "-" is neither, and is unread.
      const bool ranged = at_ + 2 < text_.size() && text_[at_ + 1] == '-' && text_[at_ + 2] != ']';
      if (c == '-' && !empty && !(at_ + 1 < text_.size() && text_[at_ + 1] == ']')) {
        unread("a \"-\" within a bracket class but at its ends");
        return false;
      }
      if (ranged) {
        const char high = text_[at_ + 2];
        const bool alike = (std::isdigit(c) && std::isdigit(high)) || (std::islower(c) && std::islower(high)) ||
                           (std::isupper(c) && std::isupper(high));
        if (!alike) {
          unread("a range other than of digits, small or capital letters");
          return false;
        }
        // Tested only once both ends are of one kind: "[z-a]" is refused as empty, while "[a-Z]"
        // is already unread.
        if (high < c) {
          refuse("empty range in char class");
          return false;
        }
        at_ += 3;
      } else {
        ++at_;
      }
      empty = false;
    }
    return false;
  }

  // A view of the caller's text, which must outlive the checker; the constructor uses it as a
  // temporary.
  std::string_view text_;
  std::size_t at_ = 0;
  std::optional<std::pair<RubyKeyPattern::Reading, std::string>> fault_;
};

}  // namespace

RubyKeyPattern::RubyKeyPattern(std::string_view pattern) {
  if (auto fault = Checker(pattern).check()) {
    reading_ = fault->first;
    reason_ = std::move(fault->second);
    return;
  }
  RE2::Options options;
  options.set_log_errors(false);
  compiled_ = std::make_unique<RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  // RE2 may still turn down a pattern the checker passed. Its message is copied before the object
  // is dropped, and the null pointer keeps matches() false.
  if (!compiled_->ok()) {
    reading_ = Reading::not_read;
    reason_ = compiled_->error();
    compiled_.reset();
  }
}

// Defaulted here, where RE2 is a complete type; the header only declares it, and the unique_ptr
// needs the full type to delete it.
RubyKeyPattern::~RubyKeyPattern() = default;
RubyKeyPattern::RubyKeyPattern(RubyKeyPattern&&) noexcept = default;
RubyKeyPattern& RubyKeyPattern::operator=(RubyKeyPattern&&) noexcept = default;

bool RubyKeyPattern::matches(std::string_view key) const {
  // A partial match needs no leading or trailing ".*". RE2 ties "^" and "$" to the whole text and
  // Ruby to a line, which is the same for a key of one line.
  return compiled_ != nullptr && RE2::PartialMatch(re2::StringPiece(key.data(), key.size()), *compiled_);
}

}  // namespace wick
