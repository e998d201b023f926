// Result printers of the secret commands.
//
// Each prints the reply as received in JSON mode and its own text otherwise.
#pragma once

#include <string_view>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `secret list`.
Status render_secrets(const CommandContext& ctx, const Json& reply);
// `secret show`: the secret, an empty line, its versions.
Status render_secret(const CommandContext& ctx, const Json& reply);
// `secret set`: "{name}: version {} written", `name` as given on the
// command line.
Status render_secret_written(const CommandContext& ctx, const Json& reply, std::string_view name);
// `secret deliveries`.
Status render_secret_deliveries(const CommandContext& ctx, const Json& reply);

}  // namespace wick
