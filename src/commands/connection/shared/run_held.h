// Whether the server held a connection run back, read from the run's
// `state`, which `connection run`, `inventory push` and `targets push` turn
// into their exit status.
#pragma once

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// True for the state "held"; false for any other state name (lower-case
// ASCII letters, digits, '_' and '-') and for a run without a state. A state
// that is no state name ("held (by ann)", "HELD", a number) cannot be told
// from a held one and fails, "the run's state {state as JSON} cannot be
// read".
Result<bool> run_is_held(const Json& run);

}  // namespace wick
