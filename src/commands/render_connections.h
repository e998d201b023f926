// Result printers that several families share: an operation started under
// `--no-wait`, a dry-run push of inventory records or of a target set, and
// the inventory records.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

// An operation started under `--no-wait`: its "id" on a line.
Status render_created_id(const CommandContext& ctx, const Json& reply);
// A dry-run push: its effect, and whether the run would be held.
Status render_push_effect(const CommandContext& ctx, const Json& reply, bool held);
// `inventory records`.
Status render_inventory_records(const CommandContext& ctx, const Json& reply);

}  // namespace wick
