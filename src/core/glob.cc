/*
 * Turns a glob pattern into a list of tokens or an error, in one pass from left to right. run()
 * takes a character at a time and hands a '[' to read_class() and a backslash to escaped(); they
 * all advance the shared pos_, so each starts where the last one stopped. The first error ends the
 * pass.
 */
#include "core/glob.h"

#include "core/unicode.h"

namespace wick {
namespace {

class GlobCompiler {
 public:
  explicit GlobCompiler(std::string_view pattern) : chars_(decode_utf8(pattern)) {}

  Result<std::vector<GlobToken>> run() {
    std::vector<GlobToken> tokens;
    while (pos_ < chars_.size()) {
      char32_t c = chars_[pos_++];
      if (c == U'*') {
        // A run of stars matches what one star does, so a**b gives three tokens; in a*?* the ?
        // stands between them and both stars stay.
        if (tokens.empty() || tokens.back().kind != GlobToken::Kind::AnySequence) {
          tokens.push_back(glob_token(GlobToken::Kind::AnySequence));
        }
      } else if (c == U'?') {
        tokens.push_back(glob_token(GlobToken::Kind::AnyChar));
      } else if (c == U'[') {
        WICK_ASSIGN(GlobToken token, read_class());
        tokens.push_back(std::move(token));
      } else {
        if (c == U'\\') {
          WICK_ASSIGN(c, escaped());
        }
        tokens.push_back(literal_token(c));
      }
    }
    return tokens;
  }

 private:
  bool at_end() const { return pos_ >= chars_.size(); }

  // The character after a backslash that has just been consumed.
  Result<char32_t> escaped() {
    if (at_end()) return Error("trailing backslash");
    return chars_[pos_++];
  }

  // One character of a class, escaped or not.
  Result<char32_t> class_char() {
    // The caller must have checked that a character is left.
    char32_t c = chars_[pos_++];
    if (c == U'\\') return escaped();
    return c;
  }

  // Reads the class after its '['.
  Result<GlobToken> read_class() {
    GlobToken token = glob_token(GlobToken::Kind::Class);
    if (!at_end() && chars_[pos_] == U'!') {
      token.negated = true;
      ++pos_;
    }
    bool first = true;
    while (true) {
      if (at_end()) return Error("unterminated [");
      // A ] in first place, also right after the !, is a member and not the end: []a] holds ] and
      // a.
      if (chars_[pos_] == U']' && !first) {
        ++pos_;
        return token;
      }
      first = false;
      WICK_ASSIGN(char32_t low, class_char());
      char32_t high = low;
      // A - makes a range only between two members. In [a-] it is a member itself, and so is the
      // second one in [a-c-e], because a range has just ended before it.
      if (pos_ + 1 < chars_.size() && chars_[pos_] == U'-' && chars_[pos_ + 1] != U']') {
        ++pos_;
        WICK_ASSIGN(high, class_char());
        if (high < low) {
          std::string message = "reversed range ";
          append_utf8(message, low);
          message += '-';
          append_utf8(message, high);
          return Error(message);
        }
      }
      token.ranges.emplace_back(low, high);
    }
  }

  std::u32string chars_;
  std::size_t pos_ = 0;
};

}  // namespace

Result<CompiledGlob> compile_glob(std::string_view pattern) {
  WICK_ASSIGN(auto tokens, GlobCompiler(pattern).run());
  return CompiledGlob{std::string(pattern), std::move(tokens)};
}

}  // namespace wick
