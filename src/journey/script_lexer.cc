/*
 * Turns a script into a flat list of tokens in one forward pass over its code points. A loop looks
 * at the current code point, and at most two beyond it, and hands strings, block comments, regular
 * expressions, template pieces and names to their own readers, which share the position, the line
 * and the token list. The last token decides whether a slash divides or opens a regular
 * expression. A stack of brace depths tells which closing brace resumes a template.
 */
#include "journey/script_lexer.h"

#include <optional>
#include <utility>

#include <unicode/uchar.h>

#include "core/unicode.h"

namespace wick {
namespace {

bool is_white_space(char32_t c) {
  return c == 0x09 || (c >= 0x0B && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Where a line comment stops. Lines still count line feeds only, but no
// other line terminator may hide code inside a comment from the rules.
bool ends_line_comment(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Beyond ASCII this takes letter numbers such as Roman numerals and other numbers such as
// superscripts, not just decimal digits.
bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

bool is_identifier_start(char32_t c) { return c == '$' || c == '_' || is_alphabetic(c); }
bool is_identifier_part(char32_t c) { return c == '$' || c == '_' || is_alphanumeric(c); }
// Letters belong to a number, so 0xFF, 10n and 1_000 are one token each, while a sign ends it.
bool is_number_part(char32_t c) { return c == '_' || c == '.' || is_alphanumeric(c); }

// After these keywords an expression starts, so "/" opens a regular
// expression rather than dividing.
bool keyword_before_expression(std::string_view word) {
  static constexpr std::string_view kWords[] = {"do",   "in",    "of",     "new",    "case",  "else",
                                                "void", "throw", "return", "typeof", "delete"};
  for (auto w : kWords) {
    if (w == word) return true;
  }
  return false;
}

class Lexer {
 public:
  explicit Lexer(std::string_view script) : cps_(decode_utf8(script)) {}

  // Stops at the first failure and drops the tokens found so far. Each step must move i_ forward
  // or fail, or this loop would not end.
  std::variant<std::vector<ScriptToken>, ScriptError> run() {
    while (i_ < cps_.size()) {
      if (auto failure = step()) return std::move(*failure);
    }
    return std::move(tokens_);
  }

 private:
  // The code point at k; 0 past the end, which no test below looks for.
  char32_t at(std::size_t k) const { return k < cps_.size() ? cps_[k] : 0; }
  // Tells the end of the script from a real U+0000 in it, since at() gives 0 for both.
  bool has(std::size_t k) const { return k < cps_.size(); }

  void push(ScriptTokenKind kind, std::string text, std::uint32_t line) {
    tokens_.push_back(ScriptToken{kind, std::move(text), line});
  }

  ScriptError fail(std::string message, std::uint32_t line) { return ScriptError{std::move(message), line}; }

  // The order of the tests matters: comments come before regular expressions, as both open with a
  // slash, and the brace that ends a substitution comes before the plain punctuators at the end.
  std::optional<ScriptError> step() {
    const char32_t c = cps_[i_];
    if (c == U'\n') {
      ++line_;
      ++i_;
      return std::nullopt;
    }
    if (is_white_space(c)) {
      ++i_;
      return std::nullopt;
    }
    if (c == U'"' || c == U'\'') return string_literal(c);
    if (c == U'/' && at(i_ + 1) == U'*') {
      block_comment();
      return std::nullopt;
    }
    if (c == U'/' && at(i_ + 1) == U'/') {
      while (i_ < cps_.size() && !ends_line_comment(cps_[i_])) ++i_;
      return std::nullopt;
    }
    if (c == U'/' && regex_allowed()) return regex_literal();
    if (c == U'`') {
      ++i_;
      return template_piece();
    }
    // In `${ {b} }` the stack holds 0 and the inner opening brace raises the depth to 1. The first
    // closing brace finds 1 against 0 and is a punctuator that lowers the depth; the second finds
    // 0 against 0 and resumes the template.
    if (c == U'}' && !template_depths_.empty() && template_depths_.back() == brace_depth_) {
      template_depths_.pop_back();
      ++i_;
      return template_piece();
    }
    if (is_identifier_start(c)) {
      identifier();
      return std::nullopt;
    }
    if (is_ascii_digit(c) || (c == U'.' && is_ascii_digit(at(i_ + 1)))) {
      ++i_;
      while (i_ < cps_.size() && is_number_part(cps_[i_])) ++i_;
      push(ScriptTokenKind::Other, {}, line_);
      return std::nullopt;
    }
    // In a?.5:1 the point belongs to the number, so a digit after "?." leaves the question mark a
    // token of its own.
    if (c == U'?' && at(i_ + 1) == U'.' && !is_ascii_digit(at(i_ + 2))) {
      i_ += 2;
      push(ScriptTokenKind::Punctuator, "?.", line_);
      return std::nullopt;
    }
    if (c == U'{') ++brace_depth_;
    // The count is unsigned, so an unmatched closing brace must leave it at 0 instead of wrapping
    // it.
    if (c == U'}' && brace_depth_ > 0) --brace_depth_;
    std::string text;
    append_utf8(text, c);
    ++i_;
    push(ScriptTokenKind::Punctuator, std::move(text), line_);
    return std::nullopt;
  }

  // Reads to the matching quote. The token carries the line of the opening quote, since
  // continuations may raise line_ on the way. A string still open at the end of the script becomes
  // a token, not a failure.
  std::optional<ScriptError> string_literal(char32_t quote) {
    const std::uint32_t start = line_;
    std::string text;
    ++i_;
    while (i_ < cps_.size()) {
      const char32_t c = cps_[i_];
      if (c == quote) {
        ++i_;
        break;
      }
      // The failure carries the line reached, not the one where the string began.
      if (c == U'\n') return fail("unterminated string", line_);
      if (c == U'\\') {
        if (!has(i_ + 1)) {
          text.push_back('\\');
          ++i_;
          break;
        }
        const char32_t e = cps_[i_ + 1];
        i_ += 2;
        // An escaped line feed joins two lines: it counts a line but adds nothing to the text.
        if (e == U'\n') {
          ++line_;
        } else if (e == U'n') {
          text.push_back('\n');
        } else if (e == U't') {
          text.push_back('\t');
        } else {
          append_utf8(text, e);
        }
        continue;
      }
      append_utf8(text, c);
      ++i_;
    }
    push(ScriptTokenKind::String, std::move(text), start);
    return std::nullopt;
  }

  void block_comment() {
    i_ += 2;
    while (i_ < cps_.size()) {
      if (cps_[i_] == U'*' && at(i_ + 1) == U'/') {
        i_ += 2;
        return;
      }
      if (cps_[i_] == U'\n') ++line_;
      ++i_;
    }
  }

  // Judges by the previous token alone. After a value, such as a name, a string, a number or a
  // closing bracket, a slash divides; at the start, after other punctuators and after the listed
  // keywords it opens a regular expression.
  bool regex_allowed() const {
    if (tokens_.empty()) return true;
    const ScriptToken& prev = tokens_.back();
    switch (prev.kind) {
      case ScriptTokenKind::Punctuator:
        return prev.text != ")" && prev.text != "]" && prev.text != "}";
      case ScriptTokenKind::Identifier:
        return keyword_before_expression(prev.text);
      default:
        return false;
    }
  }

  // The letters after the closing slash are read as well, so the flags in /x/gi do not turn into
  // an identifier.
  std::optional<ScriptError> regex_literal() {
    const std::uint32_t start = line_;
    ++i_;
    // Within square brackets a slash is an ordinary character: /a[/]b/ ends at its last slash, not
    // at the one in brackets.
    bool in_class = false;
    while (i_ < cps_.size()) {
      const char32_t c = cps_[i_];
      if (c == U'\n') return fail("unterminated regular expression", line_);
      if (c == U'\\') {
        if (at(i_ + 1) == U'\n') ++line_;
        // With the backslash as last character this puts i_ one past the size, so the loops must
        // test with < and not with !=.
        i_ += 2;
        continue;
      }
      ++i_;
      if (c == U'[')
        in_class = true;
      else if (c == U']')
        in_class = false;
      else if (c == U'/' && !in_class)
        break;
    }
    while (i_ < cps_.size() && is_alphanumeric(cps_[i_])) ++i_;
    push(ScriptTokenKind::Other, {}, start);
    return std::nullopt;
  }

  // One piece of a template literal, from just after its opening back-quote
  // or closing brace up to the next back-quote or "${".
  std::optional<ScriptError> template_piece() {
    const std::uint32_t start = line_;
    while (i_ < cps_.size()) {
      const char32_t c = cps_[i_];
      if (c == U'\\') {
        if (at(i_ + 1) == U'\n') ++line_;
        i_ += 2;
        continue;
      }
      if (c == U'\n') ++line_;
      if (c == U'`') {
        ++i_;
        push(ScriptTokenKind::Other, {}, start);
        return std::nullopt;
      }
      if (c == U'$' && at(i_ + 1) == U'{') {
        i_ += 2;
        // The "${" itself does not raise brace_depth_, so the closing brace that belongs to it
        // meets this same depth again.
        template_depths_.push_back(brace_depth_);
        push(ScriptTokenKind::Other, {}, start);
        return std::nullopt;
      }
      ++i_;
    }
    // Reported at the line where this piece starts, which after a substitution is the line of its
    // closing brace.
    return fail("unterminated template literal", start);
  }

  void identifier() {
    std::string text;
    while (i_ < cps_.size() && is_identifier_part(cps_[i_])) append_utf8(text, cps_[i_++]);
    push(ScriptTokenKind::Identifier, std::move(text), line_);
  }

  // The script is decoded as a whole up front, so i_ counts code points and not bytes.
  std::u32string cps_;
  std::size_t i_ = 0;
  std::uint32_t line_ = 1;
  std::size_t brace_depth_ = 0;
  // One entry for each substitution still open, the innermost last; it holds the brace depth
  // around that substitution.
  std::vector<std::size_t> template_depths_;
  std::vector<ScriptToken> tokens_;
};

}  // namespace

std::variant<std::vector<ScriptToken>, ScriptError> lex_journey_script(std::string_view script) {
  return Lexer(script).run();
}

}  // namespace wick
