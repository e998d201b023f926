// Rows of the impact table, whose columns come from the command line.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// The value_text of each key column inside the group's `key` object ("-"
// when missing), then of `count` when the group has one (null too), else of
// `agents`, else "-".
TableRow impact_group_row(const Json& group, const std::vector<std::string>& key_columns);

}  // namespace wick
