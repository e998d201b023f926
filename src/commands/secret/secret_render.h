// Result printers of the secret commands.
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

// `secret list`: the columns of its table.
std::span<const Column> secret_columns();
// `secret show`: the secret, an empty line, its versions.
Status render_secret(const CommandContext& ctx, const Json& reply);
// `secret set`: "{name}: version {} written", `name` as given on the
// command line.
Status render_secret_written(const CommandContext& ctx, const Json& reply, std::string_view name);
// `secret deliveries`: the columns of its table.
std::span<const Column> secret_delivery_columns();

}  // namespace wick
