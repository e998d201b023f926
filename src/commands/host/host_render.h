// Result printers of `hosts` and the `host` subcommands.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include <span>
#include <string_view>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// The columns of `hosts`: NAME KIND OWNER LAST SEEN LABELS, for the listing
// its run function prints as the pages are read.
std::span<const Column> host_columns();
// `host show`: the host, its label sources, its agents and the spec files
// of `matches` that select it. JSON mode prints the host alone.
Status render_host(const CommandContext& ctx, const Json& reply, const Json& matches);
// `host label`: "{name}: {labels}".
Status render_host_labels(const CommandContext& ctx, const Json& reply);
// `host owner`: the count and the names of the hosts that changed owner.
Status render_owner_change(const CommandContext& ctx, const Json& reply);

}  // namespace wick
