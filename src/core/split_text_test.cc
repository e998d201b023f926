/*
 * Checks split_text on separators that are inner, doubled, at both ends and absent, and on an
 * empty text.
 */
#include "core/split_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wick {
namespace {

TEST(SplitText, KeepsEmptyPieces) {
  struct Case {
    // Owns the characters that the returned views point into during the comparison.
    std::string text;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"a.b.c", {"a", "b", "c"}}, {"a..b", {"a", "", "b"}}, {".a.", {"", "a", ""}}, {"", {""}}, {"abc", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_text(c.text, '.'), c.pieces) << c.text;
}

}  // namespace
}  // namespace wick
