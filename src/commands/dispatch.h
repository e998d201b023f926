// The command dispatcher: runs one parsed top-level command.
#pragma once

#include <filesystem>
#include <vector>

#include "commands/top_command.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

// The records of the commands whose arguments the root grammar reads itself.
struct CommandsArgs {
  bool json = false;
  bool assistant = false;
};

struct ValidateArgs {
  // Empty when none are given.
  std::vector<std::filesystem::path> paths;
};

// Runs exactly one command and gives its exit status, or an error that may
// be or wrap a UsageError or an ApiError.
Result<int> run_command(const CommandContext& ctx, Commands command);

}  // namespace wick
