// The change set a command works on: the one named on the command line, else
// the one the working copy last submitted.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

struct CommandContext;

// `given` unchanged when present; else the number of the change set that
// the working copy enclosing the context's working directory records, as
// decimal text; else the usage error "no change set given and the working
// copy has none". A base.json that cannot be read is that error.
Result<std::string> change_set_or_current(const CommandContext& ctx, const std::optional<std::string>& given);

}  // namespace wick
