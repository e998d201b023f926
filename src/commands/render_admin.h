// Result printers of trust anchors, enrollment tokens and API tokens, and
// of the audit events that `audit events` and `platform audit` show alike.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

Status render_trust_anchors(const CommandContext& ctx, const Json& reply);      // trust-anchor list
Status render_enrollment_tokens(const CommandContext& ctx, const Json& reply);  // enrollment-token list
Status render_audit_events(const CommandContext& ctx, const Json& reply);       // audit events, platform audit
Status render_tokens(const CommandContext& ctx, const Json& reply);             // token list

}  // namespace wick
