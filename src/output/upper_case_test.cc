/*
 * Checks the mapping on plain words, on letters that expand or have unusual capitals, and on a
 * broken byte.
 */
#include "output/upper_case.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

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
  // FF never occurs in UTF-8: it becomes U+FFFD, whose encoding is EF BF BD.
  EXPECT_EQ(upper_case("a\xff"), "A\xEF\xBF\xBD");
}

}  // namespace
}  // namespace wick
