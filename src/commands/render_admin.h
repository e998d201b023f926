// Result printers of the administration commands: role bindings, trust
// anchors, service accounts, enrollment tokens, teams, members, zones, audit
// events (tenant and platform alike) and API tokens.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

Status render_role_bindings(const CommandContext& ctx, const Json& reply);      // role-binding list
Status render_trust_anchors(const CommandContext& ctx, const Json& reply);      // trust-anchor list
Status render_service_accounts(const CommandContext& ctx, const Json& reply);   // service-account list
Status render_enrollment_tokens(const CommandContext& ctx, const Json& reply);  // enrollment-token list
Status render_teams(const CommandContext& ctx, const Json& reply);              // team list
Status render_members(const CommandContext& ctx, const Json& reply);            // user list
Status render_zones(const CommandContext& ctx, const Json& reply);              // zone list
Status render_audit_events(const CommandContext& ctx, const Json& reply);       // audit events, platform audit
Status render_tokens(const CommandContext& ctx, const Json& reply);             // token list

// `team show`: the team's block, an empty line, then its members.
Status render_team(const CommandContext& ctx, const Json& reply);

}  // namespace wick
