// The kinds of telemetry agent the system configures.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/error.h"

namespace wick {

enum class AgentKind : std::uint8_t {
  Telegraf,
  ElasticAgent,
  GlimmerwickAgent,
  Vector,
  Logstash,
};

inline constexpr std::array<AgentKind, 5> kAgentKinds = {
    AgentKind::Telegraf, AgentKind::ElasticAgent, AgentKind::GlimmerwickAgent, AgentKind::Vector, AgentKind::Logstash};

// The kind's name: telegraf, elastic-agent, glimmerwick-agent, vector, logstash.
// The names of the kinds, in the order of the enumeration.
inline constexpr std::array<std::string_view, 5> kAgentKindNames = {"telegraf", "elastic-agent", "glimmerwick-agent",
                                                                    "vector", "logstash"};

std::string_view fmt_agent_kind(AgentKind kind);

// The kind of exactly that name; fails with "unknown AgentKind {text}", the
// text in quoted form.
Result<AgentKind> parse_agent_kind(std::string_view text);

}  // namespace wick
