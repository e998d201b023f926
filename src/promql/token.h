// The tokens of a PromQL expression, as the lexer hands them to the parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wick::promql {

// clang-format off
enum class TokenKind {
  End,
  Word,  // identifier, metric identifier (holds ':') or keyword
  Number,
  Duration,
  String,
  LeftParen, RightParen, LeftBrace, RightBrace, LeftBracket, RightBracket,
  Comma, Colon, At,
  // Label matching operators; `!=` doubles as the comparison operator.
  Assign, NotEqual, RegexMatch, RegexNoMatch,
  // Arithmetic and comparison operators.
  Add, Sub, Mul, Div, Mod, Pow, Equal, Less, LessEqual, Greater, GreaterEqual,
};

// Words with a meaning of their own, matched without regard to case.
enum class Keyword {
  None,
  And, Or, Unless, Atan2,
  By, Without, On, Ignoring, GroupLeft, GroupRight, Bool, Offset, Start, End,
  Sum, Avg, Count, Min, Max, Group, Stddev, Stdvar, Topk, Bottomk, CountValues, Quantile,
};
// clang-format on

struct Token {
  TokenKind kind = TokenKind::End;
  std::size_t pos = 0;              // byte offset in the expression
  std::string_view text;            // the token as written
  Keyword keyword = Keyword::None;  // for words without ':'
  bool has_colon = false;           // for words: a metric identifier
  double number = 0;                // for numbers
  std::int64_t duration_ns = 0;     // for durations
  std::string string_value;         // for strings: the text with escapes resolved
};

// Describes a token for an error message: `"foo"`, `number "5"`, `end of input`.
std::string describe_token(const Token& token);

}  // namespace wick::promql
