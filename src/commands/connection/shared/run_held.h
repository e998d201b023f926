// Whether the server held a connection run back, read from the run's
// `state`, which `connection run`, `inventory push` and `targets push` turn
// into their exit status.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// True for the state "held"; false for any other text, whatever its
// spelling ("applied", "Applied", "pending approval", ""). A text that
// reads as held but for letter case, leading blanks or what follows it
// ("HELD", " held", "held (by ann)") cannot be told from a held run and
// fails, "the run's state {state as JSON} cannot be read"; so does a state
// that is no text, and a run without one ("the run has no state") or that
// is no object ("the run is not a JSON object").
Result<bool> run_is_held(const Json& run);

}  // namespace wick
