// Table-mode text of one connection run.
#pragma once

#include <string>

#include "core/json_fwd.h"

namespace wick {

// Detail block (run, state, error, exceeded, approver, created), then the
// push-effect summary of the run's effect.
std::string format_connection_run(const Json& run);

}  // namespace wick
