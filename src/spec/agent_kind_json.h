// AgentKind inside spec records: written as its name, read from the exact
// name with the record reader's "unknown variant" message.
#pragma once

#include <array>
#include <string_view>

#include "core/agent_kind.h"
#include "core/error.h"
#include "spec/enum_reader.h"

namespace wick {

template <>
struct EnumNames<AgentKind> {
  // Constant, so that readers running during static initialisation see it.
  static constexpr std::array<std::string_view, 5> names = kAgentKindNames;
};

// The kind of exactly `name`, or "unknown variant `{}`, expected one of
// `telegraf`, `elastic-agent`, `glimmerwick-agent`, `vector`, `logstash`".
Result<AgentKind> agent_kind_from_name(std::string_view name);

}  // namespace wick
