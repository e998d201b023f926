// Result printer of `placements`.
//
// It prints the reply as received in JSON mode and its table otherwise,
// made as the listing streams in.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// The headers PLACEMENT OWNER LABEL SPREAD PICKED SHORTFALL HOSTS, and the
// rows of one placement: one per group, none when its groups are no array.
std::vector<std::string> placement_headers();
std::vector<TableRow> placement_rows(const Json& placement);

}  // namespace wick
