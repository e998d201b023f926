// An update stopped at one of its steps, as a kill there would stop it.
#pragma once

#include <string>

#include "workcopy/update_steps.h"

namespace wick::testing {

// The hook that stops an update when it reaches `step`, and lets it go on
// at every other.
UpdateStepHook stopped_at_step(std::string step);

}  // namespace wick::testing
