// Result printers of the target-set commands, and the targets table they
// share.
//
// Each prints the reply as received in JSON mode and its own text otherwise;
// members a table derives are computed on a copy and never printed as JSON.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `targets list`: the columns of its table.
std::span<const Column> target_set_columns();
// `targets show`: the set (or, with `--version`, one kept version), an
// empty line, its targets.
Status render_target_set(const CommandContext& ctx, const Json& reply, bool with_version);
// `targets versions`: the columns of its table.
std::span<const Column> target_version_columns();
// `targets diff`: "v{} → v{}", then "+", "-" and "~" lines.
Status render_target_diff(const CommandContext& ctx, const Json& reply);
// `targets runs`: the columns of its table.
std::span<const Column> target_run_columns();

// The targets table of a target set; its attribute columns come from the
// targets themselves: KEY, ADDRESS, NAME, then one column per attribute
// name found in any target's attrs object, sorted by bytes and upper-cased
// in the header.
std::string format_targets(const Json& targets);

// One row of that table: field_text of `key`, `address` and `name`, then per
// attribute column the string under that name in `attrs` unchanged, "-" for
// anything else.
TableRow target_row(const Json& target, const std::vector<std::string>& attribute_columns);

}  // namespace wick
