#include "mib/mib_token.h"

#include <array>
#include <cstring>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace wick {
namespace {

// Most module text is ASCII: each byte's class comes from a table, and only
// a non-ASCII byte is decoded and looked up in the Unicode properties. For
// ASCII the two agree: White_Space is tab to carriage return and the blank;
// Alphabetic, decimal, letter and other numbers are the letters and digits.
enum ByteClass : unsigned char {
  kOther,
  kSpace,
  kWord,
  kQuote,
  kApostrophe,
  kHyphen,
  kDot,
  kColon,
  kPunct,
  kNonAscii,
};

constexpr std::array<unsigned char, 256> byte_classes() {
  std::array<unsigned char, 256> classes{};
  for (int c = 0x09; c <= 0x0d; ++c) classes[c] = kSpace;
  classes[' '] = kSpace;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kWord;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kWord;
  for (int c = '0'; c <= '9'; ++c) classes[c] = kWord;
  classes['_'] = kWord;
  classes['"'] = kQuote;
  classes['\''] = kApostrophe;
  classes['-'] = kHyphen;
  classes['.'] = kDot;
  classes[':'] = kColon;
  for (char c : {'(', ')', ',', ';', '[', ']', '{', '|', '}'}) classes[static_cast<unsigned char>(c)] = kPunct;
  for (int c = 0x80; c <= 0xff; ++c) classes[c] = kNonAscii;
  return classes;
}

constexpr std::array<unsigned char, 256> kByteClasses = byte_classes();

unsigned char class_of(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

bool is_word_start(UChar32 c) {
  if (c >= 0 && c < 0x80) return class_of(static_cast<char>(c)) == kWord;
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

// The end of the word whose rest starts at `at`: letters, digits,
// underscores and single hyphens (a pair of hyphens starts a comment).
std::size_t word_end(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const unsigned char k = class_of(text[at]);
    if (k == kWord) {
      ++at;
    } else if (k == kHyphen) {
      if (at + 1 < text.size() && text[at + 1] == '-') break;
      ++at;
    } else if (k == kNonAscii) {
      std::size_t length = 0;
      if (!is_word_start(mib_code_point_at(text, at, length))) break;
      at += length;
    } else {
      break;
    }
  }
  return at;
}

// The position of the next `c` from `at` before `end`, or `end`.
std::size_t find_byte(std::string_view text, std::size_t at, char c, std::size_t end) {
  const void* found = std::memchr(text.data() + at, c, end - at);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : end;
}

std::size_t find_byte(std::string_view text, std::size_t at, char c) { return find_byte(text, at, c, text.size()); }

// Where reading resumes after a comment whose text starts at `at`: past the
// end of its line (a line feed or a carriage return: files from old Macs end
// lines with a lone CR) or past the next pair of hyphens, or at the end.
std::size_t comment_end(std::string_view text, std::size_t at) {
  const std::size_t line_end = find_byte(text, at, '\r', find_byte(text, at, '\n'));
  // A pair of hyphens before the line feed ends the comment first.
  while ((at = find_byte(text, at, '-', line_end)) < line_end) {
    if (at + 1 < text.size() && text[at + 1] == '-') return at + 2;
    ++at;
  }
  return line_end < text.size() ? line_end + 1 : text.size();
}

}  // namespace

std::int32_t mib_code_point_at(std::string_view text, std::size_t at, std::size_t& length) {
  const auto b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) {
    length = 1;
    return b;
  }
  auto next = static_cast<int32_t>(at);
  UChar32 c;
  U8_NEXT(text.data(), next, static_cast<int32_t>(text.size()), c);
  length = static_cast<std::size_t>(next) - at;
  return c;
}

std::vector<MibToken> tokenize_mib(std::string_view text) {
  std::vector<MibToken> tokens;
  tokenize_mib(text, tokens);
  return tokens;
}

void tokenize_mib(std::string_view text, std::vector<MibToken>& tokens) {
  tokens.clear();
  tokens.reserve(text.size() / 8);
  for (std::size_t at = 0; at < text.size();) at = tokenize_mib_step(text, at, tokens);
}

std::size_t tokenize_mib_step(std::string_view text, std::size_t at, std::vector<MibToken>& tokens) {
  const std::size_t n = text.size();
  switch (class_of(text[at])) {
    case kSpace:
      do {
        ++at;
      } while (at < n && class_of(text[at]) == kSpace);
      break;
    case kWord: {
      const std::size_t start = at;
      at = word_end(text, at + 1);
      tokens.push_back({MibTokenKind::word, text.substr(start, at - start)});
      break;
    }
    case kQuote: {
      const std::size_t start = at + 1;
      at = find_byte(text, start, '"');
      tokens.push_back({MibTokenKind::string, text.substr(start, at - start)});
      if (at < n) ++at;  // closing quote
      break;
    }
    case kApostrophe:
      at = find_byte(text, at + 1, '\'');
      if (at < n) {
        ++at;  // closing quote
        std::size_t length = 0;
        if (at < n) mib_code_point_at(text, at, length);
        at += length;  // radix letter, whatever it is
      }
      tokens.push_back({MibTokenKind::word, "''"});
      break;
    case kHyphen:
      at = at + 1 < n && text[at + 1] == '-' ? comment_end(text, at + 2) : at + 1;
      break;
    case kDot:
      if (at + 1 < n && text[at + 1] == '.') {
        tokens.push_back({MibTokenKind::punct, ".."});
        at += 2;
      } else {
        ++at;
      }
      break;
    case kColon:
      if (at + 2 < n && text[at + 1] == ':' && text[at + 2] == '=') {
        tokens.push_back({MibTokenKind::punct, "::="});
        at += 3;
      } else {
        ++at;
      }
      break;
    case kPunct:
      tokens.push_back({MibTokenKind::punct, text.substr(at, 1)});
      ++at;
      break;
    case kNonAscii: {
      std::size_t length = 0;
      const UChar32 c = mib_code_point_at(text, at, length);
      if (c >= 0 && !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) && is_word_start(c)) {
        const std::size_t start = at;
        at = word_end(text, at + length);
        tokens.push_back({MibTokenKind::word, text.substr(start, at - start)});
      } else {
        at += length;
      }
      break;
    }
    default:  // every other character is dropped
      ++at;
      break;
  }
  return at;
}

}  // namespace wick
