// Waiting for a change set's validation and reading its verdict; shared by
// `changeset validate` and `changeset submit`.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// Waits for the validation operation; a finished operation whose state is
// "failed" is the error "validation failed to run: {}" with `error.detail`
// when that is text, else the JSON of `error`.
Status wait_validation(const CommandContext& ctx, const Json& operation);

// Passed only when `validation.ok` and `validated` are both the boolean true.
bool validation_passed(const Json& change_set);

}  // namespace wick
