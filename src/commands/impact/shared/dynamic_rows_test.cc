/*
 * Checks the row built from one impact group against two fixed columns, region and kind. The cases
 * cover the choice between count and agents, and groups or keys of the wrong type.
 */
#include "commands/impact/shared/dynamic_rows.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(DynamicRowsTest, ImpactGroupRow) {
  const std::vector<std::string> by = {"region", "kind"};
  struct Case {
    std::string name;
    Json group;
    TableRow want;
  };
  // Zero is a real count and prints "0", while a null count prints "-" and still hides the 5
  // agents. Empty text also becomes "-", and true becomes "yes".
  const std::vector<Case> cases = {
      {"count wins over agents",
       Json::parse(R"({"key":{"region":"eu","kind":"vector"},"count":0,"agents":5})"),
       {"eu", "vector", "0"}},
      {"agents when no count", Json::parse(R"({"key":{"region":"eu"},"agents":["a","b"]})"), {"eu", "-", "a,b"}},
      {"null count still wins", Json::parse(R"({"key":{},"count":null,"agents":5})"), {"-", "-", "-"}},
      {"neither", Json::parse(R"({"key":{"region":true,"kind":""}})"), {"yes", "-", "-"}},
      {"key not an object", Json::parse(R"({"key":"eu","count":2})"), {"-", "-", "2"}},
      {"group not an object", Json::parse("[1]"), {"-", "-", "-"}},
  };
  for (const auto& c : cases) EXPECT_EQ(impact_group_row(c.group, by), c.want) << c.name;
}

}  // namespace
}  // namespace wick
