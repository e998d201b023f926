/*
 * Keeps the table of top-level family commands and answers two questions about it: what all the
 * rows are, in order, and which row bears a given name. A row joins the text shown for a command
 * with the three functions that define its arguments, read them from a parse and run it, so a
 * caller that has found a row needs no second lookup. The table is a compile-time constant that
 * nothing here changes, so both functions can be called at any time and from several threads. A
 * new command needs its family header included here as well as its row, and the place of the row
 * decides where the command appears.
 */
#include "cli/family_table.h"

#include <array>

#include "commands/agent/agent_family.h"
#include "commands/assistant/assistant_family.h"
#include "commands/audit/audit_family.h"
#include "commands/catalog/catalog_family.h"
#include "commands/changeset/changeset_family.h"
#include "commands/connection/connection_family.h"
#include "commands/connector/connector_family.h"
#include "commands/diff/diff_family.h"
#include "commands/enrollment_token/enrollment_token_family.h"
#include "commands/explain/explain_family.h"
#include "commands/framework/command_family.h"
#include "commands/host/host_family.h"
#include "commands/impact/impact_family.h"
#include "commands/import/import_family.h"
#include "commands/inventory/inventory_family.h"
#include "commands/journey/journey_family.h"
#include "commands/log/log_family.h"
#include "commands/mib/mib_family.h"
#include "commands/pin/pin_family.h"
#include "commands/placements/placements_family.h"
#include "commands/platform/platform_family.h"
#include "commands/rebase/rebase_family.h"
#include "commands/releases/releases_family.h"
#include "commands/render/render_family.h"
#include "commands/restore/restore_family.h"
#include "commands/role_binding/role_binding_family.h"
#include "commands/rollout/rollout_family.h"
#include "commands/secret/secret_family.h"
#include "commands/service_account/service_account_family.h"
#include "commands/spec/spec_family.h"
#include "commands/status/status_family.h"
#include "commands/targets/targets_family.h"
#include "commands/team/team_family.h"
#include "commands/telegraf_parse/telegraf_parse_family.h"
#include "commands/tenant/tenant_family.h"
#include "commands/token/token_family.h"
#include "commands/trust_anchor/trust_anchor_family.h"
#include "commands/usage/usage_family.h"
#include "commands/user/user_family.h"
#include "commands/validate/validate_family.h"
#include "commands/vector_vrl/vector_vrl_family.h"
#include "commands/zone/zone_family.h"

namespace wick {
namespace {

// One row per top-level command of a family, in grammar (and help) order:
// its name, description and what it takes, then its three hooks.
// clang-format off
constexpr std::array kFamilies = {
    CommandFamily{"spec", "Spec trees", Takes::Subcommands,
                  augment_spec_command, read_spec_command, run_spec_command},
    CommandFamily{"status", "Changed files against the base; the change set and its state", Takes::Nothing,
                  augment_status_command, read_status_command, run_status_command},
    CommandFamily{"diff", "Diff of the overlay", Takes::Options,
                  augment_diff_command, read_diff_command, run_diff_command},
    CommandFamily{"log", "Revisions that changed a file, or the whole spec", Takes::Options,
                  augment_log_command, read_log_command, run_log_command},
    CommandFamily{"restore", "Write the files' content at revision N into the working copy", Takes::Options,
                  augment_restore_command, read_restore_command, run_restore_command},
    CommandFamily{"rebase", "Move the working copy to the latest revision, merging the overlay three-way", Takes::Nothing,
                  augment_rebase_command, read_rebase_command, run_rebase_command},
    CommandFamily{"validate", "L0\u2013L2 diagnostics of the base plus the overlay", Takes::Options,
                  augment_validate_command, read_validate_command, run_validate_command},
    CommandFamily{"render", "Render the config of a host's agent", Takes::Options,
                  augment_render_command, read_render_command, run_render_command},
    CommandFamily{"explain", "Provenance of an instance or option", Takes::Options,
                  augment_explain_command, read_explain_command, run_explain_command},
    CommandFamily{"impact", "The impact set and the approval requirements that would apply", Takes::Options,
                  augment_impact_command, read_impact_command, run_impact_command},
    CommandFamily{"changeset", "Change sets", Takes::Subcommands,
                  augment_changeset_command, read_changeset_command, run_changeset_command},
    CommandFamily{"hosts", "Hosts with their labels; also the way to test a selector", Takes::Options,
                  augment_hosts_command, read_hosts_command, run_hosts_command},
    CommandFamily{"host", "One host", Takes::Subcommands,
                  augment_host_command, read_host_command, run_host_command},
    CommandFamily{"agents", "Agent instances", Takes::Options,
                  augment_agents_command, read_agents_command, run_agents_command},
    CommandFamily{"agent", "One agent instance", Takes::Subcommands,
                  augment_agent_command, read_agent_command, run_agent_command},
    CommandFamily{"placements", "Placements with their picks and shortfall", Takes::Nothing,
                  augment_placements_command, read_placements_command, run_placements_command},
    CommandFamily{"inventory", "Inventory records pushed to an inventory connection", Takes::Subcommands,
                  augment_inventory_command, read_inventory_command, run_inventory_command},
    CommandFamily{"targets", "Target sets: their targets, versions and pushes", Takes::Subcommands,
                  augment_targets_command, read_targets_command, run_targets_command},
    CommandFamily{"releases", "The release pointer per agent kind", Takes::Nothing,
                  augment_releases_command, read_releases_command, run_releases_command},
    CommandFamily{"rollout", "Rollouts", Takes::Subcommands,
                  augment_rollout_command, read_rollout_command, run_rollout_command},
    CommandFamily{"pin", "Pins", Takes::Subcommands,
                  augment_pin_command, read_pin_command, run_pin_command},
    CommandFamily{"secret", "Secret values", Takes::Subcommands,
                  augment_secret_command, read_secret_command, run_secret_command},
    CommandFamily{"journey", "Journeys", Takes::Subcommands,
                  augment_journey_command, read_journey_command, run_journey_command},
    CommandFamily{"usage", "Software usage observation", Takes::Subcommands,
                  augment_usage_command, read_usage_command, run_usage_command},
    CommandFamily{"telegraf-parse", "Run a Telegraf parser on samples in local wasm", Takes::Options,
                  augment_telegraf_parse_command, read_telegraf_parse_command, run_telegraf_parse_command},
    CommandFamily{"vector-vrl", "Run a VRL program (a remap source) on events in local wasm", Takes::Options,
                  augment_vector_vrl_command, read_vector_vrl_command, run_vector_vrl_command},
    CommandFamily{"mib", "Numeric OIDs of SNMP MIB files; inputs.snmp options for chosen objects", Takes::Options,
                  augment_mib_command, read_mib_command, run_mib_command},
    CommandFamily{"import", "Import existing agent configs into the working copy", Takes::Subcommands,
                  augment_import_command, read_import_command, run_import_command},
    CommandFamily{"catalog", "Plugins and options of the catalog", Takes::Subcommands,
                  augment_catalog_command, read_catalog_command, run_catalog_command},
    CommandFamily{"user", "Tenant members", Takes::Subcommands,
                  augment_user_command, read_user_command, run_user_command},
    CommandFamily{"team", "Teams", Takes::Subcommands,
                  augment_team_command, read_team_command, run_team_command},
    CommandFamily{"role-binding", "Role bindings", Takes::Subcommands,
                  augment_role_binding_command, read_role_binding_command, run_role_binding_command},
    CommandFamily{"connection", "Connections to outside systems that write labels", Takes::Subcommands,
                  augment_connection_command, read_connection_command, run_connection_command},
    CommandFamily{"connector", "Kubernetes connectors and the Workloads they run", Takes::Subcommands,
                  augment_connector_command, read_connector_command, run_connector_command},
    CommandFamily{"service-account", "Service accounts", Takes::Subcommands,
                  augment_service_account_command, read_service_account_command, run_service_account_command},
    CommandFamily{"token", "API tokens", Takes::Subcommands,
                  augment_token_command, read_token_command, run_token_command},
    CommandFamily{"enrollment-token", "Enrollment tokens", Takes::Subcommands,
                  augment_enrollment_token_command, read_enrollment_token_command, run_enrollment_token_command},
    CommandFamily{"trust-anchor", "Trust anchors", Takes::Subcommands,
                  augment_trust_anchor_command, read_trust_anchor_command, run_trust_anchor_command},
    CommandFamily{"zone", "Network zones", Takes::Subcommands,
                  augment_zone_command, read_zone_command, run_zone_command},
    CommandFamily{"audit", "Audit chain and export", Takes::Subcommands,
                  augment_audit_command, read_audit_command, run_audit_command},
    CommandFamily{"assistant", "Assistant settings", Takes::Subcommands,
                  augment_assistant_command, read_assistant_command, run_assistant_command},
    CommandFamily{"tenant", "The tenant", Takes::Subcommands,
                  augment_tenant_command, read_tenant_command, run_tenant_command},
    CommandFamily{"platform", "Platform administration (platform admins)", Takes::Subcommands,
                  augment_platform_command, read_platform_command, run_platform_command},
};
// clang-format on

}  // namespace

// The span is a view of the table, not a copy: it owns nothing and stays valid for the whole run,
// since the array has static storage. Its length follows from the number of rows, which the array
// deduces, so no count has to be kept in step when a row is added. Because the table is
// initialised at compile time, even a static initialiser in another source file would see it
// complete. Callers get the rows in table order and cannot change them through the span.
std::span<const CommandFamily> command_families() { return kFamilies; }

// Looks for the row whose name equals the whole of the given name, with case and hyphens as
// written: "telegraf-parse" is found, "telegraf_parse" is not. The result points into the table,
// so it never dangles and must not be freed. The name is only read during the call and may be a
// view of a temporary string. An empty name matches nothing, as no row has one. The caller has to
// test for nullptr before using a hook.
const CommandFamily* find_family(std::string_view name) {
  // The loop variable must stay a reference. With a copy, the address returned below would be that
  // of a local that is gone once the function returns, and it would no longer equal the address of
  // the row in command_families(), which the table's test compares. The scan is linear and the
  // first match wins, so a second row with the same name could never be reached by name; the test
  // refuses such duplicates.
  for (const CommandFamily& family : kFamilies) {
    // Compares the characters and the length, not addresses, so a name that is the beginning of
    // another causes no confusion whatever the order of the rows. Looking up "host" passes the
    // "hosts" row, which comes first, because the lengths differ, and stops at the next one. In
    // the same way "agent" passes "agents". A looser comparison, such as by prefix, would give the
    // wrong command in both cases.
    if (family.name == name) return &family;
  }
  // Not being in the table is an ordinary answer, not an error, so nothing is reported from here.
  // The program's own commands end up here too: "login", "context" and "commands" have no row, and
  // the test holds them to nullptr. A shortened name is not completed either; "rest" does not find
  // "restore".
  return nullptr;
}

}  // namespace wick
