// The command dispatcher: runs one parsed top-level command.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandContext;
struct CommandFamily;

// One parsed top-level command: its row and the record its reader built
// (empty for the commands that take nothing). Each command reads its own
// record type out of `args`, so that families plug in without this header
// knowing their types.
struct ParsedCommand {
  const CommandFamily* family = nullptr;
  std::any args;
};

// Runs exactly one command and gives its exit status, or an error that may
// be or wrap a UsageError or an ApiError. The failure of an update of the
// working copy names the files it had kept (kept_save_warning.h).
Result<int> run_command(const CommandContext& ctx, const ParsedCommand& command);

}  // namespace wick
