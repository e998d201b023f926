// AgentKind inside spec records: written as its name, read from the exact
// name with the record reader's "unknown variant" message.
#pragma once

#include <array>
#include <string_view>

#include "core/agent_kind.h"
#include "spec/enum_reader.h"

namespace wick {

template <>
struct EnumNames<AgentKind> {
  // Constant, so that readers running during static initialisation see it.
  static constexpr std::array<std::string_view, 5> names = kAgentKindNames;
};

}  // namespace wick
