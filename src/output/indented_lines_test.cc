/*
 * Checks both line functions on tables of short texts, with weight on carriage returns, empty
 * lines and final line feeds.
 */
#include "output/indented_lines.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(AppendIndentedLines, SplitsAtLineFeeds) {
  struct Case {
    const char* text;
    const char* out;
  };
  const Case cases[] = {
      {"", ""}, {"a\n", "  a\n"}, {"a\r\nb", "  a\n  b\n"}, {"a\n\nb\n", "  a\n  \n  b\n"}, {"a\rb\n", "  a\rb\n"},
  };
  for (const Case& c : cases) {
    // Text already in `out` must survive, since the function appends.
    std::string out = "x\n";
    append_indented_lines(c.text, out);
    EXPECT_EQ(out, std::string("x\n") + c.out) << c.text;
  }
}

TEST(ContinuedLines, LinesAfterTheFirstAreIndented) {
  struct Case {
    const char* text;
    const char* out;
  };
  // Unlike in append_indented_lines, a "\r" is kept and an empty line gets no spaces.
  const Case cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\nb", "a\n   b"},
      {"a\r\nb\r\n", "a\r\n   b\r\n"},
      {"\nerror: forged", "\n   error: forged"},
      {"a\n\nb\n", "a\n\n   b\n"},
      {"a\rb", "a\rb"},
  };
  for (const Case& c : cases) EXPECT_EQ(continued_lines(c.text, 3), c.out) << c.text;
}

}  // namespace
}  // namespace wick
