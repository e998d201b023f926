/*
 * Checks that a selector argument parses into label matches and that a malformed one is refused as
 * a usage error.
 */
#include "output/selector_arg.h"

#include <gtest/gtest.h>

#include "api/usage_error.h"

namespace wick {
namespace {

TEST(ParseSelectorArg, ReadsTheShortForm) {
  auto selector = parse_selector_arg("role=web");
  ASSERT_TRUE(selector);
  EXPECT_EQ(selector->matchLabels, (std::map<std::string, std::string>{{"role", "web"}}));
}

TEST(ParseSelectorArg, RefusalIsAUsageErrorWithTheParsersMessage) {
  // The parenthesis is left open, so the parser must fail.
  auto selector = parse_selector_arg("role in (web");
  ASSERT_FALSE(selector);
  ASSERT_NE(selector.error().cause<UsageError>(), nullptr);
  // Asking the parser for its message keeps this test independent of the wording.
  const std::string parser_message = parse_label_selector("role in (web").error().to_string();
  EXPECT_EQ(selector.error().to_string(), "invalid selector: " + parser_message);
}

}  // namespace
}  // namespace wick
