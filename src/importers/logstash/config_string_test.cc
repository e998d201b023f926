/*
 * Runs one table of raw string contents through unescape_config_string twice, with escapes on and
 * off.
 */
#include "importers/logstash/config_string.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

struct UnescapeCase {
  const char* name;
  std::string content;
  std::string with_escapes;
};

class UnescapeTest : public testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeTest, ReplacesKnownEscapesOnly) {
  EXPECT_EQ(unescape_config_string(GetParam().content, true), GetParam().with_escapes);
}

// The same inputs must come back untouched, so with_escapes plays no part here.
TEST_P(UnescapeTest, LeavesContentAloneWithoutEscapes) {
  EXPECT_EQ(unescape_config_string(GetParam().content, false), GetParam().content);
}

// The Nul case gives its length of 3 because a plain literal would end at the zero byte.
// EscapedBackslashBeforeLetter expects a backslash and an n, not a newline: the pair is consumed
// first. The last argument names each test after its case, so names must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(Escapes, UnescapeTest,
                         testing::Values(UnescapeCase{"Plain", "abc", "abc"},
                                         UnescapeCase{"Quotes", R"(a\"b\'c)", "a\"b'c"},
                                         UnescapeCase{"Backslash", R"(c:\\dir)", R"(c:\dir)"},
                                         UnescapeCase{"ControlCharacters", R"(\n\r\t)", "\n\r\t"},
                                         UnescapeCase{"Nul", R"(a\0b)", std::string("a\0b", 3)},
                                         UnescapeCase{"UnknownEscapeKept", R"(a\qb)", R"(a\qb)"},
                                         UnescapeCase{"TrailingBackslashKept", R"(ab\)", R"(ab\)"},
                                         UnescapeCase{"EscapedBackslashBeforeLetter", R"(\\n)", R"(\n)"},
                                         UnescapeCase{"BackslashBeforeNonAscii", "\\\u00e9", "\\\u00e9"}),
                         [](const testing::TestParamInfo<UnescapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wick
