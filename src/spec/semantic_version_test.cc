/*
 * Runs the version and requirement parsers over tables of texts and compares results and error
 * messages word for word, so a reworded message in the parser has to be changed here too.
 */
#include "spec/semantic_version.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Covers both sides of the 64-bit limit, and leading zeros: refused in numbers and in numeric
// pre-release identifiers, kept in build metadata ("007").
TEST(ParseSemanticVersion, AcceptsAndRefuses) {
  const struct {
    const char* text;
    const char* result;  // the version written back, or the error
  } cases[] = {
      {"9.5.6", "9.5.6"},
      {"1.0.0-alpha.1+build.007", "1.0.0-alpha.1+build.007"},
      {"18446744073709551615.0.0", "18446744073709551615.0.0"},
      {"", "empty string, expected a semver version"},
      {"9.5", "unexpected end of input while parsing minor version number"},
      {"v1.2.3", "unexpected character 'v' while parsing major version number"},
      {"01.2.3", "invalid leading zero in major version number"},
      {"1.2.3-01", "invalid leading zero in pre-release identifier"},
      {"1.2.3-", "empty identifier segment in pre-release identifier"},
      {"1.2.3-a..b", "empty identifier segment in pre-release identifier"},
      {"1.2.3.4", "unexpected character '.' after patch version number"},
      {"18446744073709551616.0.0", "value of major version number exceeds u64::MAX"},
  };
  for (const auto& c : cases) {
    auto version = parse_semantic_version(c.text);
    // One column serves both outcomes: a parsed version is written back with to_string(), a
    // failure gives its message.
    EXPECT_EQ(version ? to_string(*version) : version.error().to_string(), c.result) << c.text;
  }
}

TEST(ParseVersionRequirement, AcceptsAndRefuses) {
  using Op = VersionComparator::Op;
  // Blanks at both ends and after the comma are part of the check.
  auto requirement = parse_version_requirement(" >=8.10, <9 ");
  ASSERT_TRUE(requirement.ok()) << requirement.error().to_string();
  ASSERT_EQ(requirement->comparators.size(), 2u);
  EXPECT_EQ(requirement->comparators[0].op, Op::GreaterEq);
  EXPECT_EQ(requirement->comparators[0].minor, 10u);
  EXPECT_EQ(requirement->comparators[1].op, Op::Less);
  // "<9" must leave minor unset, not set it to 0.
  EXPECT_FALSE(requirement->comparators[1].minor.has_value());

  // Checks acceptance alone, not the operators or numbers read.
  for (const char* good : {"*", "1.*", "~1.2.3", "^0.2", "=1.2.3-rc.1", "1.x", "8"}) {
    EXPECT_TRUE(parse_version_requirement(good).ok()) << good;
  }
  // The first row shows that an empty requirement is an error, unlike "*"; the second names the
  // major number because ">=8" stops there.
  const struct {
    const char* text;
    const char* error;
  } bad[] = {
      {"", "unexpected end of input while parsing major version number"},
      {">=8 <9", "expected comma after major version number, found '<'"},
      {"*, 1", "wildcard req ('*') must be the only comparator in the version req"},
      {"1.*.3", "unexpected character after wildcard in version req"},
      {"abc", "unexpected character 'a' while parsing major version number"},
  };
  for (const auto& c : bad) {
    auto result = parse_version_requirement(c.text);
    // Must stop the test on success, because error() is read next.
    ASSERT_FALSE(result.ok()) << c.text;
    EXPECT_EQ(result.error().to_string(), c.error);
  }
}

}  // namespace
}  // namespace wick
