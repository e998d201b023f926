// Whether the key of an entry of `spec.instances` fits the configuration
// sections of an agent kind: section.plugin[.name], or settings.<segment>
// for the agents that have settings instances.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agent_kind.h"

namespace wick {

// The sections an instance key may begin with, in their fixed order; none
// for glimmerwick-agent, whose configuration comes from Journey and Usage
// objects.
const std::vector<std::string_view>& instance_sections(AgentKind kind);

// Nothing when `key` is acceptable for `kind`, else the message to report.
std::optional<std::string> check_instance_key(AgentKind kind, std::string_view key);

}  // namespace wick
