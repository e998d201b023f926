/*
 * Compares the printed result of parse_lenient_version with a table of texts, where nullptr means
 * refused.
 */
#include "spec/lenient_version.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ParseLenientVersion, Cases) {
  const struct {
    const char* text;
    const char* version;  // nullptr: nothing
  } cases[] = {
      {"v1.2.3", "1.2.3"},        {" vv2 ", "2.0.0"},
      {"1.2-rc.1", "1.2.0-rc.1"}, {"3+build.5", "3.0.0+build.5"},
      {"\t8.10\n", "8.10.0"},     {"1.2.3-rc.1", "1.2.3-rc.1"},
      {"1.2.3.4", nullptr},       {"V1.2.3", nullptr},
      {"latest", nullptr},        {"", nullptr},
      {"01.2", nullptr},          {"1..2", nullptr},
  };
  for (const auto& c : cases) {
    auto version = parse_lenient_version(c.text);
    if (c.version == nullptr) {
      EXPECT_FALSE(version.has_value()) << c.text;
    } else {
      ASSERT_TRUE(version.has_value()) << c.text;
      EXPECT_EQ(to_string(*version), c.version);
    }
  }
}

}  // namespace
}  // namespace wick
