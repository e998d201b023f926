/*
 * Checks the splitting of KEY=VALUE arguments from tables of cases, first the accepted lists with
 * their resulting maps, then the refused ones with their exact messages.
 */
#include "grammar/key_values.h"

#include <gtest/gtest.h>

#include "grammar/usage_error.h"

namespace wick {
namespace {

using Map = std::map<std::string, std::string>;

TEST(ParseKeyValues, Pairs) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Map pairs;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"value keeps further equals signs", {"a=1=2"}, {{"a", "1=2"}}},
      {"empty value", {"k="}, {{"k", ""}}},
      {"later key wins", {"team=a", "team=b"}, {{"team", "b"}}},
      {"key order", {"z=1", "a=2"}, {{"a", "2"}, {"z", "1"}}},
  };
  for (const Case& c : cases) {
    auto got = parse_key_values(c.args);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(*got, c.pairs) << c.name;
  }
}

// In the last case "a=1" is good and both others are bad: the message names the first bad one,
// with its inner quotes escaped.
TEST(ParseKeyValues, BadArgumentIsAUsageErrorQuotingIt) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"=v"}, "expected KEY=VALUE, got \"=v\""},
      {{"kv"}, "expected KEY=VALUE, got \"kv\""},
      {{"a=1", "say \"hi\"", "=x"}, "expected KEY=VALUE, got \"say \\\"hi\\\"\""},
  };
  for (const Case& c : cases) {
    auto got = parse_key_values(c.args);
    ASSERT_FALSE(got) << c.message;
    // The cause's type matters besides the text, since callers can tell a usage error by it.
    EXPECT_NE(got.error().cause<UsageError>(), nullptr);
    EXPECT_EQ(got.error().to_string(), c.message);
  }
}

}  // namespace
}  // namespace wick
