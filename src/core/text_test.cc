#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace wick {
namespace {

TEST(SplitText, KeepsEmptyPieces) {
  struct Case {
    std::string text;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"a.b.c", {"a", "b", "c"}}, {"a..b", {"a", "", "b"}}, {".a.", {"", "a", ""}}, {"", {""}}, {"abc", {"abc"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_text(c.text, '.'), c.pieces) << c.text;
}

TEST(ToLowerFull, MapsEveryScriptAndExpandsWhereTheMappingDoes) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
  };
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

TEST(UpperCase, FullMappingWithoutLocale) {
  struct Case {
    const char* text;
    const char* upper;
  };
  const Case cases[] = {
      {"", ""},
      {"zone", "ZONE"},
      {"rack_id-2", "RACK_ID-2"},
      {"straße", "STRASSE"},
      {"ﬁle", "FILE"},
      {"istanbul", "ISTANBUL"},
      {"ǆ", "Ǆ"},
      {"ΐ", "\u0399\u0308\u0301"},
      {"région", "RÉGION"},
  };
  for (const Case& c : cases) EXPECT_EQ(upper_case(c.text), c.upper) << c.text;
  EXPECT_EQ(upper_case("a\xff"), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace wick
