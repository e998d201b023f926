// Rows of the two tables whose columns come from the reply or the command
// line: the impact groups of a preview and the targets of a target set.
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

// field_text of `key`, `address` and `name`, then per attribute column the
// string under that name in `attrs` unchanged, "-" for anything else.
TableRow target_row(const Json& target, const std::vector<std::string>& attribute_columns);

}  // namespace wick
