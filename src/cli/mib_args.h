// The command line of `wickctl mib`.
#pragma once

#include <any>

#include "cli/command_def.h"
#include "cli/matches.h"
#include "core/error.h"

namespace wick {

void augment_mib_args(CommandDef& command);
// A MibArgs record.
Result<std::any> mib_args_from_matches(const Matches& matches);

}  // namespace wick
