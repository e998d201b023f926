/*
 * Runs to_lower_full over a table of inputs and expected UTF-8 results.
 */
#include "core/lower_case.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ToLowerFull, MapsEveryScriptAndExpandsWhereTheMappingDoes) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
  // The sigma stands alone, with no letter before it, so the final-sigma rule does not apply:
  // U+03C3, not U+03C2.
  const Case cases[] = {
      {"ascii", "My App", "my app"},
      {"german sharp s stays", "Größe", "größe"},
      {"kelvin sign becomes k", "\u212A", "k"},
      {"dotted capital I expands to two characters", "\u0130", "i\u0307"},
      {"greek capital sigma", "\u03A3", "\u03C3"},
      {"invalid bytes become replacement", "A\xff", "a\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower_full(c.in), c.want) << c.name;
}

}  // namespace
}  // namespace wick
