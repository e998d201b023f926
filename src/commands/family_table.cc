/*
 * Ties top-level commands to the three functions that carry them out, in a table fixed at compile
 * time, and looks a row up by its command. The functions of a row work in turn: the first extends
 * the command's grammar, the second turns the parse into a record held in a std::any, and the
 * third receives that record. The second and third must agree on the record's type, which the
 * compiler can't check because std::any hides it, so a reader paired with another family's run
 * function would build and go wrong only at run time.
 */
#include "commands/family_table.h"

#include <array>

#include "commands/agent/agent_family.h"
#include "commands/assistant/assistant_family.h"
#include "commands/audit/audit_family.h"
#include "commands/connection/connection_family.h"
#include "commands/changeset/changeset_family.h"
#include "commands/connector/connector_family.h"
#include "commands/catalog/catalog_family.h"
#include "commands/enrollment_token/enrollment_token_family.h"
#include "commands/import/import_family.h"
#include "commands/journey/journey_family.h"
#include "commands/mib/mib_family.h"
#include "commands/host/host_family.h"
#include "commands/inventory/inventory_family.h"
#include "commands/placements/placements_family.h"
#include "commands/plugin/plugin_family.h"
#include "commands/platform/platform_family.h"
#include "commands/role_binding/role_binding_family.h"
#include "commands/secret/secret_family.h"
#include "commands/service_account/service_account_family.h"
#include "commands/targets/targets_family.h"
#include "commands/preview/preview_family.h"
#include "commands/role_binding/role_binding_family.h"
#include "commands/rollout/rollout_family.h"
#include "commands/service_account/service_account_family.h"
#include "commands/spec/spec_family.h"
#include "commands/team/team_family.h"
#include "commands/tenant/tenant_family.h"
#include "commands/token/token_family.h"
#include "commands/trust_anchor/trust_anchor_family.h"
#include "commands/usage/usage_family.h"
#include "commands/user/user_family.h"
#include "commands/zone/zone_family.h"
#include "commands/spec/spec_family.h"

namespace wick {
namespace {

// One row per top-level command of a family that is built in.
constexpr std::array kFamilies = {
    CommandFamily{TopCommand::Agents, augment_agents, agents_from_matches, run_agents},
    CommandFamily{TopCommand::Agent, augment_agent, agent_from_matches, run_agent},
    CommandFamily{TopCommand::Hosts, augment_hosts_args, hosts_args_from_matches, run_hosts},
    CommandFamily{TopCommand::Host, augment_host_commands, host_command_from_matches, run_host},
    CommandFamily{TopCommand::Placements, augment_placements_args, placements_args_from_matches, run_placements},
    CommandFamily{TopCommand::Inventory, augment_inventory_commands, inventory_command_from_matches, run_inventory},
    CommandFamily{TopCommand::Targets, augment_targets_commands, targets_command_from_matches, run_targets},
    CommandFamily{TopCommand::Secret, augment_secret_commands, secret_command_from_matches, run_secret},
    CommandFamily{TopCommand::Journey, augment_journey, read_journey, run_journey},
    CommandFamily{TopCommand::Usage, augment_usage_commands, usage_command_from_matches, run_usage},
    CommandFamily{TopCommand::Spec, augment_spec_command, spec_command_from_matches, run_spec},
    CommandFamily{TopCommand::Status, augment_status_args, status_args_from_matches, run_status_command},
    CommandFamily{TopCommand::Diff, augment_diff_args, diff_args_from_matches, run_diff_command},
    CommandFamily{TopCommand::Log, augment_log_args, log_args_from_matches, run_log_command},
    CommandFamily{TopCommand::Restore, augment_restore_args, restore_args_from_matches, run_restore_command},
    CommandFamily{TopCommand::Rebase, augment_rebase_args, rebase_args_from_matches, run_rebase_command},
    CommandFamily{TopCommand::Validate, augment_validate_args, validate_args_from_matches, run_validate_command},
    CommandFamily{TopCommand::Render, augment_render_args, render_args_from_matches, run_render_command},
    CommandFamily{TopCommand::Explain, augment_explain_args, explain_args_from_matches, run_explain_command},
    CommandFamily{TopCommand::Impact, augment_impact_args, impact_args_from_matches, run_impact_command},
    CommandFamily{TopCommand::Changeset, augment_changeset_command, read_changeset_command, run_changeset_command},
    CommandFamily{TopCommand::Rollout, augment_rollout_command, read_rollout_command, run_rollout_command},
    CommandFamily{TopCommand::Pin, augment_pin_command, read_pin_command, run_pin_command},
    CommandFamily{TopCommand::Releases, augment_releases_command, read_releases_command, run_releases_command},
    CommandFamily{TopCommand::Mib, augment_mib_args, mib_args_from_matches, run_mib},
    CommandFamily{TopCommand::Import, augment_import_command, import_command_from_matches, run_import},
    CommandFamily{TopCommand::Catalog, augment_catalog_commands, catalog_command_from_matches, run_catalog},
    CommandFamily{TopCommand::TelegrafParse, augment_telegraf_parse_command, read_telegraf_parse_command,
                  run_telegraf_parse_family},
    CommandFamily{TopCommand::VectorVrl, augment_vector_vrl_command, read_vector_vrl_command, run_vector_vrl_family},
    CommandFamily{TopCommand::User, augment_user_command, read_user_command, run_user_command},
    CommandFamily{TopCommand::Team, augment_team_command, read_team_command, run_team_command},
    CommandFamily{TopCommand::RoleBinding, augment_role_binding_command, read_role_binding_command, run_role_binding_command},
    CommandFamily{TopCommand::Connector, augment_connector, connector_from_matches, run_connector},
    CommandFamily{TopCommand::ServiceAccount, augment_service_account_command, read_service_account_command, run_service_account_command},
    CommandFamily{TopCommand::Token, augment_token_command, read_token_command, run_token_command},
    CommandFamily{TopCommand::EnrollmentToken, augment_enrollment_token_command, read_enrollment_token_command, run_enrollment_token_command},
    CommandFamily{TopCommand::TrustAnchor, augment_trust_anchor_command, read_trust_anchor_command, run_trust_anchor_command},
    CommandFamily{TopCommand::Zone, augment_zone_command, read_zone_command, run_zone_command},
    CommandFamily{TopCommand::Connection, augment_connection_command, read_connection_command, run_connection_command},
    CommandFamily{TopCommand::Audit, augment_audit_command, read_audit_command, run_audit_command},
    CommandFamily{TopCommand::Assistant, augment_assistant_command, read_assistant_command, run_assistant_command},
    CommandFamily{TopCommand::Tenant, augment_tenant_command, read_tenant_command, run_tenant_command},
    CommandFamily{TopCommand::Platform, augment_platform_command, read_platform_command, run_platform_command},
};

}  // namespace

// Walks the table from the top and gives the first row whose command matches, so Agents is found
// at the first row and Explain at the nineteenth. Each command in the table has a single row; a
// second one for the same command would never be reached. Apart from that, the order of the rows
// does not affect the result. The pointer leads into the constant table, which lasts as long as
// the program, so a caller may keep it and must not free it. A new TopCommand value needs a row
// here too, or its lookup gives nullptr.
const CommandFamily* find_family(TopCommand command) {
  for (const CommandFamily& family : kFamilies) {
    // The loop variable has to be a reference. With a copy, the address returned would be that of
    // a local that is gone once the function returns, instead of the row in the table.
    if (family.command == command) return &family;
  }
  // A command without a row is an ordinary outcome here and not an error, so a caller has to test
  // the pointer before it reaches for augment, read or run.
  return nullptr;
}

}  // namespace wick
