/*
 * Tests selectors as fields of the sample Scope record, one required and one optional. Reads are
 * matched with "ok" or an exact message, and the path before the colon must stop at the selector's
 * own key or index. A second test reads both fields and writes them back.
 */
#include "spec/selector_value.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"
#include "spec/testing/sample_records.h"

namespace wick {
namespace {

using testing::read_ok;
using testing::Scope;

TEST(SelectorValue, ObjectFormOnlyWithFailuresAtTheKey) {
  // Null is refused for the required selector but accepted for maybe, because the optional reader
  // turns null into absent before the selector reader runs. In the array form element 0 is
  // selector and element 1 is maybe, so a refusal there is reported at [0].
  testing::expect_read_outcomes<Scope>({
      {"object form", R"({"selector": {"matchLabels": {"env": "prod"}}})", "ok"},
      {"empty object", R"({"selector": {}})", "ok"},
      {"short form text", R"({"selector": "env=prod"})", "selector: selector must be a table"},
      {"null for a required selector", R"({"selector": null})", "selector: selector must be a table"},
      {"number", R"({"selector": 3})", "selector: selector must be a table"},
      {"failure inside stays at the key", R"({"selector": {"matchLabels": {"env": 5}}})",
       "selector: matchLabels.env must be a string"},
      {"unknown selector member", R"({"selector": {"bogus": 1}})", "selector: unknown selector field bogus"},
      {"optional null is absent", R"({"maybe": null, "selector": {}})", "ok"},
      {"optional text refused", R"({"maybe": "a=b", "selector": {}})", "maybe: selector must be a table"},
      {"array form", R"([{"matchLabels": {"a": "b"}}, null])", "ok"},
      {"array form, selector refused at its index", R"(["a=b"])", "[0]: selector must be a table"},
      {"missing", "{}", "missing field `selector`"},
  });
}

TEST(SelectorValue, ReadsAndWritesTheObjectForm) {
  Scope scope = read_ok<Scope>(
      R"({"maybe": {"matchExpressions": [{"key": "gpu", "operator": "Exists"}]},
          "selector": {"matchLabels": {"env": "prod"}}})");
  EXPECT_EQ(scope.selector.matchLabels.at("env"), "prod");
  ASSERT_TRUE(scope.maybe.has_value());
  EXPECT_EQ(scope.maybe->matchExpressions.size(), 1u);
  EXPECT_EQ(write_spec_value(scope), Json::parse(R"({
      "maybe": {"matchExpressions": [{"key": "gpu", "operator": "Exists"}]},
      "selector": {"matchLabels": {"env": "prod"}}})"));
  // Selector is neither an optional nor a list or map type, so the default rule never drops it,
  // even when empty.
  EXPECT_EQ(write_spec_value(Scope{}), Json::parse(R"({"selector": {}})"))
      << "an empty required selector is {}, an unset optional one is left out";
}

}  // namespace
}  // namespace wick
