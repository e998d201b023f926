/*
 * Tests both selector functions: one must give the parsed selector, the other the untouched text,
 * and both must refuse bad text as a usage error. The kept text is checked through the list path
 * built from it.
 */
#include "commands/framework/selector_option.h"

#include <gtest/gtest.h>

#include "api/path_with_query.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

TEST(ParseSelectorArg, ReadsTheShortForm) {
  auto selector = parse_selector_arg("role=web");
  ASSERT_TRUE(selector);
  EXPECT_EQ(selector->matchLabels, (std::map<std::string, std::string>{{"role", "web"}}));
}

TEST(ParseSelectorArg, RefusalIsAUsageErrorWithTheParsersMessage) {
  auto selector = parse_selector_arg("role in (web");
  ASSERT_FALSE(selector);
  ASSERT_NE(selector.error().cause<UsageError>(), nullptr);
  // Taken from the parser at run time, so that rewording its message does not break this test.
  const std::string parser_message = parse_label_selector("role in (web").error().to_string();
  EXPECT_EQ(selector.error().to_string(), "invalid selector: " + parser_message);
}

TEST(CheckedSelector, KeepsTheTextAsTypedOrRefusesItAsUsage) {
  struct Case {
    std::optional<std::string> text;
    std::string query;  // the list path the text gives; empty when refused
  };
  // The doubled "=" of "env==prod" and the spaces after it must survive as %3D%3D and "+", which a
  // selector printed back from its parsed form might lose.
  const std::vector<Case> cases = {
      {std::nullopt, "/api/v1/hosts"},
      {"env=prod", "/api/v1/hosts?selector=env%3Dprod"},
      {"env==prod, tier in (a,b)", "/api/v1/hosts?selector=env%3D%3Dprod%2C+tier+in+%28a%2Cb%29"},
      {"!legacy", "/api/v1/hosts?selector=%21legacy"},
      {"env in (", ""},
      {"=prod", ""},
  };
  for (const Case& c : cases) {
    auto checked = checked_selector(c.text);
    const std::string name = c.text.value_or("(none)");
    if (c.query.empty()) {
      ASSERT_FALSE(checked) << name;
      ASSERT_NE(checked.error().cause<UsageError>(), nullptr) << name;
      EXPECT_TRUE(checked.error().to_string().starts_with("invalid selector: ")) << checked.error().to_string();
    } else {
      ASSERT_TRUE(checked) << name << ": " << checked.error().to_string();
      EXPECT_EQ(path_with_query("/api/v1/hosts", {{"selector", *checked}}), c.query) << name;
    }
  }
}

}  // namespace
}  // namespace wick
