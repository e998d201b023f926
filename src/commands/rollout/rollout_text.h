// Table-mode text of a rollout: its detail block and its stage table.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// Detail block (rollout, state, revisions, change sets, policy, created),
// then, when the rollout has stages, an empty line and the table # STAGE
// STATE APPLIED BAKE GUARDRAILS.
std::string format_rollout(const Json& rollout);

}  // namespace wick
