#include "commands/family_table.h"

#include <array>

#include "commands/catalog/catalog_family.h"
#include "commands/host/host_family.h"
#include "commands/inventory/inventory_family.h"
#include "commands/mib/mib_family.h"
#include "commands/placements/placements_family.h"
#include "commands/secret/secret_family.h"
#include "commands/targets/targets_family.h"
#include "commands/usage/usage_family.h"

namespace wick {
namespace {

// One row per top-level command of a family that is built in.
constexpr std::array kFamilies = {
    CommandFamily{TopCommand::Hosts, augment_hosts_args, hosts_args_from_matches, run_hosts},
    CommandFamily{TopCommand::Host, augment_host_commands, host_command_from_matches, run_host},
    CommandFamily{TopCommand::Placements, augment_placements_args, placements_args_from_matches, run_placements},
    CommandFamily{TopCommand::Inventory, augment_inventory_commands, inventory_command_from_matches, run_inventory},
    CommandFamily{TopCommand::Targets, augment_targets_commands, targets_command_from_matches, run_targets},
    CommandFamily{TopCommand::Secret, augment_secret_commands, secret_command_from_matches, run_secret},
    CommandFamily{TopCommand::Usage, augment_usage_commands, usage_command_from_matches, run_usage},
    CommandFamily{TopCommand::Mib, augment_mib_args, mib_args_from_matches, run_mib},
    CommandFamily{TopCommand::Catalog, augment_catalog_commands, catalog_command_from_matches, run_catalog},
};

}  // namespace

const CommandFamily* find_family(TopCommand command) {
  for (const CommandFamily& family : kFamilies) {
    if (family.command == command) return &family;
  }
  return nullptr;
}

}  // namespace wick
