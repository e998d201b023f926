// The table-mode texts of one journey run (`journey run-show`) and of a try
// reply (`journey try`), and the exit status a try or exploration reply
// gives.
#pragma once

#include <string>

#include "core/json.h"

namespace wick {

// The detail block, then the steps and the evidence table when there are any.
std::string render_journey_run_detail(const Json& run);

// The header line, one numbered line per step, the message and the output.
std::string render_try_result(const Json& reply);

// 0 when the reply's `result` is exactly the text "passed", else 3.
int journey_exit_code(const Json& reply);

}  // namespace wick
