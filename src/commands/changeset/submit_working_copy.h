// `changeset submit`: the working copy's overlay becomes the change set it
// records (created, or updated while it is open), which is validated and
// then submitted with the digest that was validated.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

struct CommandContext;

// Exit status 0, or 3 when the validation did not pass.
Result<int> submit_working_copy(const CommandContext& ctx, const std::string& title,
                                const std::optional<std::string>& external_ref);

}  // namespace wick
