// The progress line `rollout wait` prints while it polls a rollout.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// "RO-{number} {state}: stage {name} {stage state} {applied}/{total}" when
// `current_stage` indexes `stages`, else "RO-{number} {state}". The number
// is compact JSON ("null" when absent); a state that is no text is empty;
// counts that are no signed 64-bit integers read as 0.
std::string rollout_progress_line(const Json& rollout);

}  // namespace wick
