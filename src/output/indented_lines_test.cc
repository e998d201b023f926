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
    std::string out = "x\n";
    append_indented_lines(c.text, out);
    EXPECT_EQ(out, std::string("x\n") + c.out) << c.text;
  }
}

}  // namespace
}  // namespace wick
