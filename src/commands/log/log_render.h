// What `log` prints.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// REVISION CREATED AUTHOR CHANGE SET [CHANGE] MESSAGE, the headers of the
// table of revisions; the CHANGE column only for the history of one path
// (`with_change`).
std::vector<std::string> spec_log_headers(bool with_change);
// The row of one revision under those headers.
TableRow spec_log_row(const Json& entry, bool with_change);

}  // namespace wick
