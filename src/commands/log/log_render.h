// What `log` prints.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// REVISION CREATED AUTHOR CHANGE SET [CHANGE] MESSAGE; the CHANGE column
// only for the history of one `path`. The reply as received in JSON mode.
Status render_spec_log(const CommandContext& ctx, const Json& reply, const std::optional<std::string>& path);

}  // namespace wick
