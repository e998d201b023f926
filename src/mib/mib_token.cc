#include "mib/mib_token.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace wick {
namespace {

// Reads text by code point; the text is valid UTF-8 (the caller decoded it
// lossily), so a bad byte is only stepped over.
class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  std::size_t pos() const { return pos_; }

  UChar32 peek(std::size_t ahead = 0) const {
    std::size_t p = pos_;
    UChar32 c = U_SENTINEL;
    for (std::size_t i = 0; i <= ahead; ++i) {
      if (p >= text_.size()) return U_SENTINEL;
      int32_t at = static_cast<int32_t>(p);
      U8_NEXT(text_.data(), at, static_cast<int32_t>(text_.size()), c);
      p = static_cast<std::size_t>(at);
    }
    return c;
  }

  void next() {
    if (done()) return;
    int32_t at = static_cast<int32_t>(pos_);
    UChar32 c;
    U8_NEXT(text_.data(), at, static_cast<int32_t>(text_.size()), c);
    (void)c;
    pos_ = static_cast<std::size_t>(at);
  }

  std::string_view slice(std::size_t from) const { return text_.substr(from, pos_ - from); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_word_start(UChar32 c) {
  if (c == '_') return true;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool is_single_punct(UChar32 c) {
  switch (c) {
    case '(': case ')': case ',': case ';': case '[': case ']':
    case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<MibToken> tokenize_mib(std::string_view text) {
  std::vector<MibToken> tokens;
  CodePoints in(text);
  while (!in.done()) {
    const UChar32 c = in.peek();
    if (u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) {
      in.next();
    } else if (c == '"') {
      in.next();
      const std::size_t start = in.pos();
      while (!in.done() && in.peek() != '"') in.next();
      tokens.push_back({MibTokenKind::string, std::string(in.slice(start))});
      in.next();  // closing quote, if any
    } else if (c == '\'') {
      in.next();
      while (!in.done() && in.peek() != '\'') in.next();
      if (!in.done()) {
        in.next();  // closing quote
        in.next();  // radix letter, whatever it is
      }
      tokens.push_back({MibTokenKind::word, "''"});
    } else if (c == '-' && in.peek(1) == '-') {
      in.next();
      in.next();
      while (!in.done()) {
        const UChar32 d = in.peek();
        if (d == '\n') {
          in.next();
          break;
        }
        if (d == '-' && in.peek(1) == '-') {
          in.next();
          in.next();
          break;
        }
        in.next();
      }
    } else if (c == '.' && in.peek(1) == '.') {
      in.next();
      in.next();
      tokens.push_back({MibTokenKind::punct, ".."});
    } else if (c == ':' && in.peek(1) == ':' && in.peek(2) == '=') {
      in.next();
      in.next();
      in.next();
      tokens.push_back({MibTokenKind::punct, "::="});
    } else if (is_single_punct(c)) {
      tokens.push_back({MibTokenKind::punct, std::string(1, static_cast<char>(c))});
      in.next();
    } else if (is_word_start(c)) {
      const std::size_t start = in.pos();
      in.next();
      while (!in.done()) {
        const UChar32 d = in.peek();
        if (d == '-') {
          if (in.peek(1) == '-') break;
        } else if (!is_word_start(d)) {
          break;
        }
        in.next();
      }
      tokens.push_back({MibTokenKind::word, std::string(in.slice(start))});
    } else {
      in.next();
    }
  }
  return tokens;
}

}  // namespace wick
