// Glob patterns, compiled only to refuse bad ones and to keep the good
// ones: * (any run), ? (any character), [...] and [!...] classes with
// ranges, and backslash escapes. Patterns are read as code points.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace wick {

struct GlobToken {
  enum class Kind { Literal, AnyChar, AnySequence, Class };
  Kind kind = Kind::Literal;
  char32_t literal = 0;                               // Literal
  std::vector<std::pair<char32_t, char32_t>> ranges;  // Class, inclusive, in pattern order
  bool negated = false;                               // Class

  bool operator==(const GlobToken&) const = default;
};

inline GlobToken glob_token(GlobToken::Kind kind) {
  GlobToken token;
  token.kind = kind;
  return token;
}

inline GlobToken literal_token(char32_t c) {
  GlobToken token;
  token.literal = c;
  return token;
}

struct CompiledGlob {
  std::string pattern;
  std::vector<GlobToken> tokens;

  bool operator==(const CompiledGlob&) const = default;
};

// Fails with "trailing backslash", "unterminated [" or "reversed range {}-{}".
Result<CompiledGlob> compile_glob(std::string_view pattern);

}  // namespace wick
