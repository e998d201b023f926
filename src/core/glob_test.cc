/*
 * Pins down what compile_glob() makes of a pattern: the exact token list for the patterns it
 * accepts and the exact message for those it refuses. Both tests walk a table of cases, and small
 * helpers build the expected tokens. Backslashes are doubled for C++, so a pair in the table is
 * one backslash in the pattern.
 */
#include "core/glob.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

GlobToken any_sequence() { return glob_token(GlobToken::Kind::AnySequence); }
GlobToken any_char() { return glob_token(GlobToken::Kind::AnyChar); }
GlobToken class_of(std::vector<std::pair<char32_t, char32_t>> ranges, bool negated = false) {
  GlobToken token = glob_token(GlobToken::Kind::Class);
  token.ranges = std::move(ranges);
  token.negated = negated;
  return token;
}

TEST(CompileGlob, Tokens) {
  struct Case {
    const char* pattern;
    std::vector<GlobToken> tokens;
  };
  const Case cases[] = {
      {"", {}},
      {"a**b", {literal_token('a'), any_sequence(), literal_token('b')}},
      {"a*?*", {literal_token('a'), any_sequence(), any_char(), any_sequence()}},
      {"[]a]", {class_of({{']', ']'}, {'a', 'a'}})}},
      {"[!]]", {class_of({{']', ']'}}, true)}},
      {"[^a]", {class_of({{'^', '^'}, {'a', 'a'}})}},
      {"[a-]", {class_of({{'a', 'a'}, {'-', '-'}})}},
      {"[a-c-e]", {class_of({{'a', 'c'}, {'-', '-'}, {'e', 'e'}})}},
      {"[A-\\]]", {class_of({{'A', ']'}})}},
      {"[\\!a]", {class_of({{'!', '!'}, {'a', 'a'}})}},
      {"[aa]", {class_of({{'a', 'a'}, {'a', 'a'}})}},
      {"[a-a]", {class_of({{'a', 'a'}})}},
      {"\\*", {literal_token('*')}},
      {"]", {literal_token(']')}},
      {"!-", {literal_token('!'), literal_token('-')}},
      {"\u00e9[\u00e0-\u00ff]", {literal_token(U'\u00e9'), class_of({{U'\u00e0', U'\u00ff'}})}},
  };
  for (const auto& c : cases) {
    auto glob = compile_glob(c.pattern);
    ASSERT_TRUE(glob.ok()) << c.pattern << ": " << glob.error().to_string();
    EXPECT_EQ(glob->pattern, c.pattern);
    // Ranges are compared in pattern order, so [aa] has to keep both of its equal ranges; nothing
    // may be merged or sorted.
    EXPECT_EQ(glob->tokens, c.tokens) << c.pattern;
  }
}

TEST(CompileGlob, Refusals) {
  struct Case {
    const char* pattern;
    const char* message;
  };
  // The error met first in reading order wins: [z-a reports its reversed range before the missing
  // ] is noticed. In [a-\]] the escaped ] is the upper end, and it is reversed because ] (0x5D)
  // lies below a (0x61). In [a- nothing follows the -, so it counts as a member and the class is
  // then unterminated.
  const Case cases[] = {
      {"abc\\", "trailing backslash"}, {"[a\\", "trailing backslash"},
      {"[a-\\", "trailing backslash"}, {"[abc", "unterminated ["},
      {"[", "unterminated ["},         {"[!", "unterminated ["},
      {"[]", "unterminated ["},        {"[a-", "unterminated ["},
      {"[z-a]", "reversed range z-a"}, {"[\u00ff-\u00e0]", "reversed range \u00ff-\u00e0"},
      {"[z-a", "reversed range z-a"},  {"[a-\\]]", "reversed range a-]"},
  };
  for (const auto& c : cases) {
    auto glob = compile_glob(c.pattern);
    ASSERT_FALSE(glob.ok()) << c.pattern;
    EXPECT_EQ(glob.error().to_string(), c.message) << c.pattern;
  }
}

}  // namespace
}  // namespace wick
