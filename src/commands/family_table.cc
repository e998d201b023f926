#include "commands/family_table.h"

#include <array>

#include "commands/agent/agent_family.h"
#include "commands/connector/connector_family.h"
#include "commands/mib/mib_family.h"

namespace wick {
namespace {

// One row per top-level command of a family that is built in.
constexpr std::array kFamilies = {
    CommandFamily{TopCommand::Agents, augment_agents, agents_from_matches, run_agents},
    CommandFamily{TopCommand::Agent, augment_agent, agent_from_matches, run_agent},
    CommandFamily{TopCommand::Mib, augment_mib_args, mib_args_from_matches, run_mib},
    CommandFamily{TopCommand::Connector, augment_connector, connector_from_matches, run_connector},
};

}  // namespace

const CommandFamily* find_family(TopCommand command) {
  for (const CommandFamily& family : kFamilies) {
    if (family.command == command) return &family;
  }
  return nullptr;
}

}  // namespace wick
