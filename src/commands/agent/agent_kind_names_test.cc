/*
 * Checks the conversion with a repeated kind, whose name must appear at both places, and with an
 * empty list, which gives no names.
 */
#include "commands/agent/agent_kind_names.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(AgentKindNames, KeepsOrderAndDuplicates) {
  EXPECT_EQ(agent_kind_names(
                {AgentKind::Logstash, AgentKind::ElasticAgent, AgentKind::GlimmerwickAgent, AgentKind::Logstash}),
            (std::vector<std::string>{"logstash", "elastic-agent", "glimmerwick-agent", "logstash"}));
  EXPECT_TRUE(agent_kind_names({}).empty());
}

}  // namespace
}  // namespace wick
