#include "mib/mib_token.h"

#include <array>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace wick {
namespace {

// Most module text is ASCII: its classes come from a table, and only a
// non-ASCII byte is decoded and looked up in the Unicode properties. For
// ASCII the two agree: White_Space is tab to carriage return and the blank;
// Alphabetic, decimal, letter and other numbers are the letters and digits.
enum AsciiClass : unsigned char { kOther, kSpace, kWord };

constexpr std::array<unsigned char, 128> ascii_classes() {
  std::array<unsigned char, 128> classes{};
  for (int c = 0x09; c <= 0x0d; ++c) classes[c] = kSpace;
  classes[' '] = kSpace;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kWord;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kWord;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kWord;
  classes['_'] = kWord;
  return classes;
}

constexpr std::array<unsigned char, 128> kAsciiClasses = ascii_classes();

bool is_word_start(UChar32 c) {
  if (c >= 0 && c < 0x80) return kAsciiClasses[c] == kWord;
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

bool is_white_space(UChar32 c) {
  if (c >= 0 && c < 0x80) return kAsciiClasses[c] == kSpace;
  return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

bool is_single_punct(char c) {
  switch (c) {
    case '(': case ')': case ',': case ';': case '[': case ']':
    case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

// The text read by code point: an ASCII byte is its own code point; other
// bytes are decoded. The text is valid UTF-8 (the caller decoded it
// lossily), so a bad byte is only stepped over. Every byte an ASCII test
// looks for (quotes, '-', line feed) stands only for itself in UTF-8, so the
// byte tests below are the code point tests.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  std::size_t pos() const { return pos_; }
  // The byte `ahead` bytes on, or 0 past the end.
  char byte(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  // The code point here and its length in bytes.
  UChar32 code_point(std::size_t& length) const {
    const auto b = static_cast<unsigned char>(text_[pos_]);
    if (b < 0x80) {
      length = 1;
      return b;
    }
    int32_t at = static_cast<int32_t>(pos_);
    UChar32 c;
    U8_NEXT(text_.data(), at, static_cast<int32_t>(text_.size()), c);
    length = static_cast<std::size_t>(at) - pos_;
    return c;
  }

  void skip(std::size_t bytes) { pos_ += bytes; }
  void next_code_point() {
    if (done()) return;
    std::size_t length = 0;
    code_point(length);
    pos_ += length;
  }
  // Moves to the next `c` (an ASCII byte), or to the end.
  void skip_to(char c) {
    const void* found = std::memchr(text_.data() + pos_, c, text_.size() - pos_);
    pos_ = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text_.data()) : text_.size();
  }

  std::string_view slice(std::size_t from) const { return text_.substr(from, pos_ - from); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<MibToken> tokenize_mib(std::string_view text) {
  std::vector<MibToken> tokens;
  tokens.reserve(text.size() / 8);
  Cursor in(text);
  while (!in.done()) {
    const char b = in.byte();
    if (b == '"') {
      in.skip(1);
      const std::size_t start = in.pos();
      in.skip_to('"');
      tokens.push_back({MibTokenKind::string, in.slice(start)});
      in.skip(in.done() ? 0 : 1);  // closing quote, if any
    } else if (b == '\'') {
      in.skip(1);
      in.skip_to('\'');
      if (!in.done()) {
        in.skip(1);             // closing quote
        in.next_code_point();  // radix letter, whatever it is
      }
      tokens.push_back({MibTokenKind::word, "''"});
    } else if (b == '-' && in.byte(1) == '-') {
      in.skip(2);
      while (!in.done()) {
        const char d = in.byte();
        if (d == '\n') {
          in.skip(1);
          break;
        }
        if (d == '-' && in.byte(1) == '-') {
          in.skip(2);
          break;
        }
        in.skip(1);
      }
    } else if (b == '.' && in.byte(1) == '.') {
      in.skip(2);
      tokens.push_back({MibTokenKind::punct, ".."});
    } else if (b == ':' && in.byte(1) == ':' && in.byte(2) == '=') {
      in.skip(3);
      tokens.push_back({MibTokenKind::punct, "::="});
    } else if (is_single_punct(b)) {
      tokens.push_back({MibTokenKind::punct, text.substr(in.pos(), 1)});
      in.skip(1);
    } else {
      std::size_t length = 0;
      const UChar32 c = in.code_point(length);
      if (is_white_space(c)) {
        in.skip(length);
      } else if (is_word_start(c)) {
        const std::size_t start = in.pos();
        in.skip(length);
        while (!in.done()) {
          const char d = in.byte();
          if (d == '-') {
            if (in.byte(1) == '-') break;
            in.skip(1);
            continue;
          }
          const UChar32 e = in.code_point(length);
          if (!is_word_start(e)) break;
          in.skip(length);
        }
        tokens.push_back({MibTokenKind::word, in.slice(start)});
      } else {
        in.skip(length);
      }
    }
  }
  return tokens;
}

}  // namespace wick
