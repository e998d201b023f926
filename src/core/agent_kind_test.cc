/*
 * Pins the agent kind names in both directions, and the exact error text for names that do not
 * parse.
 */
#include "core/agent_kind.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(AgentKind, NamesRoundTripInOrder) {
  // Spelled out again instead of read from kAgentKindNames, so that an accidental change to that
  // table fails here.
  const char* names[] = {"telegraf", "elastic-agent", "glimmerwick-agent", "vector", "logstash"};
  for (std::size_t i = 0; i < kAgentKinds.size(); ++i) {
    // Formatting and parsing cast between kind and table index, so each enumerator's value must
    // equal its position.
    EXPECT_EQ(static_cast<std::size_t>(kAgentKinds[i]), i);
    EXPECT_EQ(fmt_agent_kind(kAgentKinds[i]), names[i]);
    auto parsed = parse_agent_kind(names[i]);
    // Must stop the test on failure, because the next check dereferences the result.
    ASSERT_TRUE(parsed.ok()) << names[i];
    EXPECT_EQ(*parsed, kAgentKinds[i]);
  }
}

TEST(AgentKind, OnlyExactNamesParse) {
  for (const char* text : {"Telegraf", " telegraf", "telegraf ", "", "elastic_agent"}) {
    auto parsed = parse_agent_kind(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error().to_string(), std::string("unknown AgentKind \"") + text + "\"");
  }
}

// The text comes from a file: control bytes and escape sequences must not
// reach the terminal raw.
TEST(AgentKind, UnknownNameIsQuoted) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"\x1b]0;x\x07", "unknown AgentKind \"\\u{1b}]0;x\\u{7}\""},
      {"tele\tgraf\r", "unknown AgentKind \"tele\\tgraf\\r\""},
      {"a\\b", "unknown AgentKind \"a\\\\b\""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_agent_kind(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error().to_string(), c.message);
  }
}

}  // namespace
}  // namespace wick
