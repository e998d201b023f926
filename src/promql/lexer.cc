/*
 * Turns the text of a PromQL expression into a list of tokens closed by an End token, or into an
 * error at the offending byte. The text is first checked as UTF-8, then a loop skips blanks and
 * comments and hands the next character to one of two rule sets, chosen by whether a brace is
 * open. Successful steps go through push, which records the token and moves the read position past
 * it; numbers, durations, strings and words then fill in their value on the token just pushed. The
 * first failure ends the run and no tokens are returned.
 */
#include "promql/lexer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/text.h"
#include "core/unicode.h"
#include "promql/position.h"

namespace wick::promql {
namespace {

// Leaves out ':', which lex_word allows by itself, so that names inside braces can't contain one.
bool is_alpha(char c) { return is_ascii_letter(c) || c == '_'; }
bool is_alnum(char c) { return is_alpha(c) || is_ascii_digit(c); }

struct KeywordName {
  std::string_view name;
  Keyword keyword;
};

// The size must match the list: a smaller one doesn't compile, and a larger one adds entries with
// empty names.
constexpr std::array<KeywordName, 26> kKeywords{{
    {"and", Keyword::And},
    {"or", Keyword::Or},
    {"unless", Keyword::Unless},
    {"atan2", Keyword::Atan2},
    {"by", Keyword::By},
    {"without", Keyword::Without},
    {"on", Keyword::On},
    {"ignoring", Keyword::Ignoring},
    {"group_left", Keyword::GroupLeft},
    {"group_right", Keyword::GroupRight},
    {"bool", Keyword::Bool},
    {"offset", Keyword::Offset},
    {"start", Keyword::Start},
    {"end", Keyword::End},
    {"sum", Keyword::Sum},
    {"avg", Keyword::Avg},
    {"count", Keyword::Count},
    {"min", Keyword::Min},
    {"max", Keyword::Max},
    {"group", Keyword::Group},
    {"stddev", Keyword::Stddev},
    {"stdvar", Keyword::Stdvar},
    {"topk", Keyword::Topk},
    {"bottomk", Keyword::Bottomk},
    {"count_values", Keyword::CountValues},
    {"quantile", Keyword::Quantile},
}};

// Ignores case, so SUM and sum give the same keyword. A word not in the table, such as a function
// or metric name, gives None and remains a plain Word.
Keyword keyword_of(std::string_view word) {
  for (const auto& k : kKeywords) {
    if (equal_ignoring_ascii_case(word, k.name)) return k.keyword;
  }
  return Keyword::None;
}

// Duration units, largest first; a duration names each at most once, in
// this order.
struct Unit {
  std::string_view name;
  std::int64_t ns;
};
constexpr std::int64_t kSecond = 1'000'000'000;
// A year is 365 days and a week 7. lex_duration relies on the positions here: "ms" must stay at
// index 6, and the first six names must be single, distinct letters.
constexpr std::array<Unit, 7> kUnits{{
    {"y", 365 * 24 * 3600 * kSecond},
    {"w", 7 * 24 * 3600 * kSecond},
    {"d", 24 * 3600 * kSecond},
    {"h", 3600 * kSecond},
    {"m", 60 * kSecond},
    {"s", kSecond},
    {"ms", 1'000'000},
}};

// Decides whether an integer goes on as a duration; 'm' covers both "m" and "ms". A unit added to
// kUnits needs its first letter here too, or numbers followed by it are refused.
bool is_unit_start(char c) { return c == 'y' || c == 'w' || c == 'd' || c == 'h' || c == 'm' || c == 's'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Call once per Lexer, as the token list is moved out at the end.
  Result<std::vector<Token>> run() {
    // Must come first: quoted_char relies on whole UTF-8 sequences when it cuts a character out
    // for a message.
    if (!is_valid_utf8(text_)) {
      return fail(first_invalid_byte(), "the expression is not valid UTF-8");
    }
    while (true) {
      skip_space_and_comments();
      // The lex functions read text_[pos_] without a bounds check, so they may run only when a
      // character is left. On success they push a token of at least one byte, which makes the loop
      // end.
      if (pos_ >= text_.size()) break;
      Status s = brace_depth_ ? lex_inside_braces() : lex_outside_braces();
      if (!s) return std::move(s).error();
    }
    // Gives the reader of the list a final token to stop at, and a position for errors about
    // missing input, one past the last byte.
    Token end;
    end.kind = TokenKind::End;
    end.pos = text_.size();
    tokens_.push_back(end);
    return std::move(tokens_);
  }

 private:
  std::size_t first_invalid_byte() const {
    // Linear: find the first byte where a valid prefix stops growing.
    std::size_t i = 0;
    while (i < text_.size()) {
      const std::size_t n = utf8_char_length_at(text_, i);
      if (n == 0) return i;
      i += n;
    }
    return i;
  }

  Error fail(std::size_t pos, std::string_view message) const { return error_at(text_, pos, message); }

  // Returns NUL past the end, which equals none of the characters callers compare with, so looking
  // ahead needs no separate length check.
  char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  void skip_space_and_comments() {
    while (pos_ < text_.size()) {
      if (is_blank_or_line_end(text_[pos_])) {
        ++pos_;
      } else if (text_[pos_] == '#') {
        // A comment ends at the end of its line, a lone CR included.
        while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
      } else {
        return;
      }
    }
  }

  // Takes the half-open byte range [start, end) and moves pos_ to its end. Callers set further
  // fields through tokens_.back() right afterwards.
  void push(TokenKind kind, std::size_t start, std::size_t end) {
    Token t;
    t.kind = kind;
    t.pos = start;
    t.text = text_.substr(start, end - start);
    tokens_.push_back(std::move(t));
    pos_ = end;
  }

  Status lex_inside_braces() {
    std::size_t start = pos_;
    char c = text_[pos_];
    if (is_alpha(c)) {
      std::size_t end = pos_;
      while (end < text_.size() && is_alnum(text_[end])) ++end;
      // No keyword lookup here, so in {by="x"} the label name is an ordinary Word. inf and nan
      // aren't turned into numbers either.
      push(TokenKind::Word, start, end);
      return {};
    }
    switch (c) {
      case ',':
        push(TokenKind::Comma, start, start + 1);
        return {};
      case '}':
        // Leaves the inner rules, so the next token is read by lex_outside_braces.
        --brace_depth_;
        push(TokenKind::RightBrace, start, start + 1);
        return {};
      case '"':
      case '\'':
      case '`':
        return lex_string();
      // "==" has no token of its own inside braces; it comes out as two Assign tokens.
      case '=':
        if (peek(1) == '~')
          push(TokenKind::RegexMatch, start, start + 2);
        else
          push(TokenKind::Assign, start, start + 1);
        return {};
      case '!':
        if (peek(1) == '=') {
          push(TokenKind::NotEqual, start, start + 2);
          return {};
        }
        if (peek(1) == '~') {
          push(TokenKind::RegexNoMatch, start, start + 2);
          return {};
        }
        break;
      default:
        break;
    }
    return fail(start, "unexpected character inside braces: " + quoted_char(start));
  }

  // Takes the byte at `at` and the continuation bytes after it (10xxxxxx in binary), so a message
  // shows a whole character rather than a broken part of one.
  std::string quoted_char(std::size_t at) const {
    std::size_t end = at + 1;
    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) ++end;
    return "'" + std::string(text_.substr(at, end - at)) + "'";
  }

  Status lex_outside_braces() {
    std::size_t start = pos_;
    char c = text_[pos_];
    // Must precede the switch, which has no case for digits or '.'. ".5" is a number, while a '.'
    // without a digit after it ends as an unexpected character.
    if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(peek(1)))) return lex_number_or_duration();
    // Outside brackets a leading colon starts a metric name. Inside them it separates range and
    // step, so [1h:5m] gives a Colon between two Durations.
    if (is_alpha(c) || (c == ':' && bracket_depth_ == 0)) return lex_word();
    auto one = [&](TokenKind kind) {
      push(kind, start, start + 1);
      return Status{};
    };
    auto two = [&](TokenKind kind) {
      push(kind, start, start + 2);
      return Status{};
    };
    switch (c) {
      case '"':
      case '\'':
      case '`':
        return lex_string();
      case '(':
        return one(TokenKind::LeftParen);
      case ')':
        return one(TokenKind::RightParen);
      case '{':
        // Braces can't nest: the inner rules refuse a second '{', so the depth is 0 or 1.
        ++brace_depth_;
        return one(TokenKind::LeftBrace);
      case '[': {
        ++bracket_depth_;
        push(TokenKind::LeftBracket, start, start + 1);
        // The duration follows, after blanks at most: a comment is no
        // blank here.
        std::size_t next = pos_;
        while (next < text_.size() && is_blank_or_line_end(text_[next])) ++next;
        // Needs its own check, because the main loop would otherwise skip the comment unnoticed.
        // The look ahead doesn't move pos_.
        if (next < text_.size() && text_[next] == '#') {
          return fail(next, "unexpected comment in range, expected duration");
        }
        return {};
      }
      case ']':
        // A surplus ']' still becomes a token, but the depth stays at zero. Below zero, the test
        // in the word rule would stop taking a leading colon as the start of a name.
        if (bracket_depth_ > 0) --bracket_depth_;
        return one(TokenKind::RightBracket);
      case '}':
        return fail(start, "unexpected character: '}'");
      case ',':
        return one(TokenKind::Comma);
      case ':':
        return one(TokenKind::Colon);
      case '@':
        return one(TokenKind::At);
      case '+':
        return one(TokenKind::Add);
      case '-':
        return one(TokenKind::Sub);
      case '*':
        return one(TokenKind::Mul);
      case '/':
        return one(TokenKind::Div);
      case '%':
        return one(TokenKind::Mod);
      case '^':
        return one(TokenKind::Pow);
      case '=':
        if (peek(1) == '=') return two(TokenKind::Equal);
        if (peek(1) == '~') return two(TokenKind::RegexMatch);
        return one(TokenKind::Assign);
      case '!':
        if (peek(1) == '=') return two(TokenKind::NotEqual);
        if (peek(1) == '~') return two(TokenKind::RegexNoMatch);
        return fail(start, "unexpected character after '!'");
      case '<':
        if (peek(1) == '=') return two(TokenKind::LessEqual);
        return one(TokenKind::Less);
      case '>':
        if (peek(1) == '=') return two(TokenKind::GreaterEqual);
        return one(TokenKind::Greater);
      default:
        break;
    }
    return fail(start, "unexpected character: " + quoted_char(start));
  }

  // Reads letters, digits, '_' and ':' as far as they go. Without a colon, inf and nan in any case
  // become Numbers and other words are looked up as keywords; with one, the token is a Word marked
  // has_colon.
  Status lex_word() {
    std::size_t start = pos_;
    std::size_t end = pos_;
    bool colon = false;
    while (end < text_.size() && (is_alnum(text_[end]) || text_[end] == ':')) {
      colon = colon || text_[end] == ':';
      ++end;
    }
    std::string_view word = text_.substr(start, end - start);
    if (!colon && (equal_ignoring_ascii_case(word, "inf") || equal_ignoring_ascii_case(word, "nan"))) {
      push(TokenKind::Number, start, end);
      tokens_.back().number = equal_ignoring_ascii_case(word, "inf") ? std::numeric_limits<double>::infinity()
                                                                     : std::numeric_limits<double>::quiet_NaN();
      return {};
    }
    push(TokenKind::Word, start, end);
    tokens_.back().has_colon = colon;
    if (!colon) tokens_.back().keyword = keyword_of(word);
    return {};
  }

  // Finds the end of the literal first and leaves its value to parse_number. Digits directly
  // followed by a unit letter go to lex_duration, which reads them again from the start.
  Status lex_number_or_duration() {
    std::size_t start = pos_;
    std::size_t i = pos_;
    bool plain_integer = true;
    if (text_[i] == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
      i += 2;
      while (i < text_.size() && is_ascii_hex_digit(text_[i])) ++i;
      // Hex digits swallow 'd', so 0x1d is the number 29 and not a duration; 0x1h is refused
      // below.
      plain_integer = false;
    } else {
      while (i < text_.size() && is_ascii_digit(text_[i])) ++i;
      if (i < text_.size() && text_[i] == '.') {
        plain_integer = false;
        ++i;
        while (i < text_.size() && is_ascii_digit(text_[i])) ++i;
      }
      if (i < text_.size() && (text_[i] == 'e' || text_[i] == 'E')) {
        plain_integer = false;
        ++i;
        if (i < text_.size() && (text_[i] == '+' || text_[i] == '-')) ++i;
        while (i < text_.size() && is_ascii_digit(text_[i])) ++i;
      }
    }
    // Only plain digits can start a duration: 1.5h gets past this line and is refused by the next
    // check.
    if (plain_integer && i < text_.size() && is_unit_start(text_[i])) return lex_duration(start);
    // A number must not run into a word. The message quotes the text up to and including the
    // character that doesn't fit, so 12abc is reported as "12a".
    if (i < text_.size() && is_alnum(text_[i])) {
      return fail(start, "bad number or duration syntax: \"" + std::string(text_.substr(start, i + 1 - start)) + "\"");
    }
    std::string_view literal = text_.substr(start, i - start);
    auto value = parse_number(literal);
    if (!value) return fail(start, "invalid number \"" + std::string(literal) + "\"");
    push(TokenKind::Number, start, i);
    tokens_.back().number = *value;
    return {};
  }

  // Integers in hexadecimal (0x) or octal (leading 0) notation, else a
  // decimal floating-point number; out-of-range values are refused.
  static std::optional<double> parse_number(std::string_view s) {
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      std::int64_t v = 0;
      auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
      if (s.size() == 2 || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
      return static_cast<double>(v);
    }
    // 017 is read as octal, 15, whereas 08 has a digit that isn't octal and is read as decimal 8.
    // A single 0 also takes the decimal path.
    if (s.size() > 1 && s[0] == '0' && s.find_first_not_of("01234567") == std::string_view::npos) {
      std::int64_t v = 0;
      auto [p, ec] = std::from_chars(s.data() + 1, s.data() + s.size(), v, 8);
      if (ec == std::errc() && p == s.data() + s.size()) return static_cast<double>(v);
    }
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses literals parsed only in part: for "1e" the conversion stops before the 'e', as the
    // exponent has no digits.
    if (p != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range && is_underflow(s)) return 0.0;  // too small reads as zero
    if (ec != std::errc()) return std::nullopt;
    return v;
  }

  // Whether an out-of-range decimal literal is too small rather than too
  // large: a negative exponent, or no non-zero digit before the point.
  static bool is_underflow(std::string_view s) {
    auto e = s.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-') return true;
    std::string_view integer = s.substr(0, std::min(s.find('.'), e));
    return integer.find_first_not_of('0') == std::string_view::npos;
  }

  // A duration is digits and a unit, repeated: 1h30m. Units come largest
  // first and at most once each; the total must fit in 64-bit nanoseconds.
  Status lex_duration(std::size_t start) {
    std::size_t i = start;
    std::size_t last_unit = 0;
    bool first = true;
    // Order and range faults are noted and reported after the loop, so that the message quotes the
    // whole literal and a syntax error takes precedence.
    bool ordered = true;
    bool overflow = false;
    std::int64_t total = 0;
    while (i < text_.size() && is_ascii_digit(text_[i])) {
      std::size_t digits_start = i;
      while (i < text_.size() && is_ascii_digit(text_[i])) ++i;
      std::size_t unit_index = kUnits.size();
      // "ms" is tested before the single letters; otherwise 5ms would read as 5m with a stray 's'.
      // The loop below stops at index 5 for the same reason, since "ms" also starts with 'm'.
      if (i < text_.size() && text_[i] == 'm' && i + 1 < text_.size() && text_[i + 1] == 's') {
        unit_index = 6;
      } else if (i < text_.size()) {
        for (std::size_t u = 0; u < 6; ++u) {
          if (text_[i] == kUnits[u].name[0]) unit_index = u;
        }
      }
      if (unit_index == kUnits.size()) {
        return fail(start, "bad duration syntax: \"" + std::string(text_.substr(start, i + 1 - start)) + "\"");
      }
      // A later unit needs a higher index. 1h30m goes from 3 to 4 and passes; 30m1h goes back from
      // 4 to 3, and 1h1h repeats 3, so both are refused.
      if (!first && unit_index <= last_unit) ordered = false;
      first = false;
      last_unit = unit_index;
      std::int64_t count = 0;
      auto [p, ec] = std::from_chars(text_.data() + digits_start, text_.data() + i, count);
      const std::int64_t unit_ns = kUnits[unit_index].ns;
      // Divides before multiplying, so the product and the sum are computed only when they fit.
      // 292y passes, while 293y exceeds the 64-bit limit of about 292.5 years.
      if (ec != std::errc() || count > std::numeric_limits<std::int64_t>::max() / unit_ns ||
          total > std::numeric_limits<std::int64_t>::max() - count * unit_ns) {
        overflow = true;
      } else {
        total += count * unit_ns;
      }
      i += kUnits[unit_index].name.size();
    }
    // Catches what follows the last unit without a gap, such as 5mx or 1h.5.
    if (i < text_.size() && (is_alnum(text_[i]) || text_[i] == '.')) {
      return fail(start, "bad duration syntax: \"" + std::string(text_.substr(start, i + 1 - start)) + "\"");
    }
    std::string_view literal = text_.substr(start, i - start);
    if (!ordered) return fail(start, "not a valid duration: \"" + std::string(literal) + "\"");
    if (overflow) return fail(start, "duration out of range: \"" + std::string(literal) + "\"");
    push(TokenKind::Duration, start, i);
    tokens_.back().duration_ns = total;
    return {};
  }

  // Builds the unescaped value while the token's text keeps the source spelling with its quotes.
  // Backquoted strings take backslashes literally and may span lines; the other two kinds process
  // escapes and must close on the same line. Both branches leave i on the closing quote.
  Status lex_string() {
    std::size_t start = pos_;
    char quote = text_[pos_];
    std::string value;
    std::size_t i = pos_ + 1;
    if (quote == '`') {
      while (i < text_.size() && text_[i] != '`') {
        // Carriage returns in raw strings are dropped, as in Go raw literals.
        if (text_[i] != '\r') value += text_[i];
        ++i;
      }
      if (i >= text_.size()) return fail(start, "unterminated raw string");
    } else {
      while (true) {
        if (i >= text_.size() || text_[i] == '\n') return fail(start, "unterminated quoted string");
        char c = text_[i];
        if (c == quote) break;
        if (c != '\\') {
          // Copying byte by byte keeps longer characters whole: bytes of a multi-byte UTF-8
          // sequence never equal a quote, a backslash or a newline.
          value += c;
          ++i;
          continue;
        }
        Status s = lex_escape(i, quote, value);
        if (!s) return s;
      }
    }
    push(TokenKind::String, start, i + 1);
    tokens_.back().string_value = std::move(value);
    return {};
  }

  // Reads the escape sequence at text_[i] == '\\' into `out`, advancing i.
  Status lex_escape(std::size_t& i, char quote, std::string& out) {
    std::size_t at = i;
    ++i;
    if (i >= text_.size()) return fail(at, "unterminated quoted string");
    char c = text_[i];
    static constexpr std::string_view kSimple = "abfnrtv\\";
    // Runs parallel to kSimple: the index found there picks the value here, so 'n' at index 3
    // gives a line feed. Change the two together.
    static constexpr std::string_view kSimpleValues = "\a\b\f\n\r\t\v\\";
    if (auto k = kSimple.find(c); k != std::string_view::npos) {
      out += kSimpleValues[k];
      ++i;
      return {};
    }
    // Only the quote that delimits the string may be escaped; \" within single quotes is an
    // unknown escape.
    if (c == quote) {
      out += c;
      ++i;
      return {};
    }
    int digits = 0;
    int base = 16;
    switch (c) {
      case 'x':
        digits = 2;
        ++i;
        break;
      case 'u':
        digits = 4;
        ++i;
        break;
      case 'U':
        digits = 8;
        ++i;
        break;
      default:
        if (is_octal_digit(c)) {
          // i stays on c, which is itself the first of the three octal digits, whereas x, u and U
          // are stepped over. \101 gives 1*64 + 0*8 + 1 = 65, the letter A.
          digits = 3;
          base = 8;
          break;
        }
        return fail(at, "unknown escape sequence " + quoted_char(i));
    }
    std::uint32_t code = 0;
    for (int d = 0; d < digits; ++d, ++i) {
      if (i >= text_.size()) return fail(at, "unterminated quoted string");
      char h = text_[i];
      const int v = hex_digit_value(h);
      if (v < 0 || v >= base) return fail(at, "illegal character " + quoted_char(i) + " in escape sequence");
      code = code * base + static_cast<std::uint32_t>(v);
    }
    if (c == 'x') {
      out += static_cast<char>(code);  // a raw byte, as written
      return {};
    }
    // Surrogates have no UTF-8 form, and an octal escape must fit one byte: \377 is 255 and
    // passes, \400 is 256 and fails.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (base == 8 && code > 255)) {
      return fail(at, "escape sequence is an invalid Unicode code point");
    }
    if (base == 8) {
      out += static_cast<char>(code);
    } else {
      append_utf8(out, static_cast<char32_t>(code));
    }
    return {};
  }

  std::string_view text_;
  // Byte offset of the next unread character. Only push and skip_space_and_comments move it; the
  // lex functions scan with local indexes, so a failed one leaves it at the start of its token.
  std::size_t pos_ = 0;
  int brace_depth_ = 0;
  int bracket_depth_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

Result<std::vector<Token>> lex_promql(std::string_view text) { return Lexer(text).run(); }

// Words a token for use in a message. Strings get no added quotes, since their source text already
// includes them. A keyword is named as such even where the text uses it as a plain name, because
// the lexer marks it without regard to context.
std::string describe_token(const Token& token) {
  switch (token.kind) {
    case TokenKind::End:
      return "end of input";
    case TokenKind::Word:
      if (token.keyword != Keyword::None) return "keyword \"" + std::string(token.text) + "\"";
      return (token.has_colon ? "metric identifier \"" : "identifier \"") + std::string(token.text) + "\"";
    case TokenKind::Number:
      return "number \"" + std::string(token.text) + "\"";
    case TokenKind::Duration:
      return "duration \"" + std::string(token.text) + "\"";
    case TokenKind::String:
      return "string " + std::string(token.text);
    default:
      return "\"" + std::string(token.text) + "\"";
  }
}

}  // namespace wick::promql
