// `validate`: the offline and server checks of the base plus the working
// copy's overlay, without a change set.
#pragma once

#include <any>
#include <filesystem>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct ValidateArgs {
  // Empty when none are given.
  std::vector<std::filesystem::path> paths;
};

void augment_validate_command(CommandDef& command);
// A ValidateArgs record.
Result<std::any> read_validate_command(const Matches& matches);
Result<int> run_validate_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
