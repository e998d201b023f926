// AgentKind inside spec records: written as its name, read from the exact
// name with the record reader's "unknown variant" message.
#pragma once

#include <array>
#include <string_view>

#include "core/agent_kind.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "spec/enum_reader.h"

namespace wick {

template <>
struct EnumNames<AgentKind> {
  // Constant, so that readers running during static initialisation see it.
  static constexpr std::array<std::string_view, 5> names = kAgentKindNames;
};

// A JSON string holding the kind's name.
Json agent_kind_to_json(AgentKind kind);

// The kind of exactly `name`, or "unknown variant `{}`, expected one of
// `telegraf`, `elastic-agent`, `glimmerwick-agent`, `vector`, `logstash`".
Result<AgentKind> agent_kind_from_name(std::string_view name);

// The same match as the document reader knows it.
inline Result<AgentKind> spec_agent_kind_from_name(std::string_view name) {
  return agent_kind_from_name(name);
}

}  // namespace wick
