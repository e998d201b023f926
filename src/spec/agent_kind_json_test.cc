/*
 * Reads AgentKind values from JSON text and checks both the value and the refusal message, alone
 * and inside a list.
 */
#include "spec/agent_kind_json.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

constexpr const char* kKindList = "one of `telegraf`, `elastic-agent`, `glimmerwick-agent`, `vector`, `logstash`";

TEST(AgentKindJson, NamesMatchExactly) {
  for (AgentKind kind : kAgentKinds) {
    EXPECT_EQ(testing::read_ok<AgentKind>(Json(fmt_agent_kind(kind)).dump()), kind);
  }
  EXPECT_EQ(testing::read_ok<AgentKind>(R"("glimmerwick-agent")"), AgentKind::GlimmerwickAgent);
  // Near misses: other case, underscore for hyphen, a trailing space and the empty string are
  // refused, not normalised.
  for (const char* wrong : {"Telegraf", "elastic_agent", "vector ", ""}) {
    EXPECT_EQ(testing::read_outcome<AgentKind>(Json(wrong).dump()),
              "unknown variant `" + std::string(wrong) + "`, expected " + kKindList);
  }
}

TEST(AgentKindJson, ListOfKindsReportsTheIndex) {
  EXPECT_EQ(testing::read_outcome<std::vector<AgentKind>>(R"(["telegraf", "Telegraf"])"),
            std::string("[1]: unknown variant `Telegraf`, expected ") + kKindList);
  // A kind may also come as an object whose one key is its name and whose value is null.
  EXPECT_EQ(testing::read_ok<std::vector<AgentKind>>(R"(["logstash", {"vector": null}])"),
            (std::vector{AgentKind::Logstash, AgentKind::Vector}));
}

}  // namespace
}  // namespace wick
