// Result printers of the administration commands: role bindings, service
// accounts, teams, members, zones and audit events (tenant and platform
// alike).
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

Status render_role_bindings(const CommandContext& ctx, const Json& reply);      // role-binding list
Status render_service_accounts(const CommandContext& ctx, const Json& reply);   // service-account list
Status render_teams(const CommandContext& ctx, const Json& reply);              // team list
Status render_members(const CommandContext& ctx, const Json& reply);            // user list
Status render_zones(const CommandContext& ctx, const Json& reply);              // zone list
Status render_audit_events(const CommandContext& ctx, const Json& reply);       // audit events, platform audit

// `team show`: the team's block, an empty line, then its members.
Status render_team(const CommandContext& ctx, const Json& reply);

}  // namespace wick
