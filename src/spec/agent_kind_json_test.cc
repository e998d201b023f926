#include "spec/agent_kind_json.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

constexpr const char* kKindList =
    "one of `telegraf`, `elastic-agent`, `glimmerwick-agent`, `vector`, `logstash`";

TEST(AgentKindJson, NamesMatchExactly) {
  for (AgentKind kind : kAgentKinds) {
    auto back = agent_kind_from_name(fmt_agent_kind(kind));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, kind);
  }
  EXPECT_EQ(agent_kind_from_name("glimmerwick-agent").value(), AgentKind::GlimmerwickAgent);
  for (const char* wrong : {"Telegraf", "elastic_agent", "vector ", ""}) {
    auto refused = agent_kind_from_name(wrong);
    ASSERT_FALSE(refused) << wrong;
    EXPECT_EQ(refused.error().to_string(),
              "unknown variant `" + std::string(wrong) + "`, expected " + kKindList);
  }
}

TEST(AgentKindJson, ListOfKindsReportsTheIndex) {
  EXPECT_EQ(testing::read_outcome<std::vector<AgentKind>>(R"(["telegraf", "Telegraf"])"),
            std::string("[1]: unknown variant `Telegraf`, expected ") + kKindList);
  EXPECT_EQ(testing::read_ok<std::vector<AgentKind>>(R"(["logstash", {"vector": null}])"),
            (std::vector{AgentKind::Logstash, AgentKind::Vector}));
}

}  // namespace
}  // namespace wick
