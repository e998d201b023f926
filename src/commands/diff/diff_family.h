// `diff`: the unified diff of the working copy's changes against its base,
// or a summary per file.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct DiffArgs {
  std::vector<std::string> paths;
  bool stat = false;
};

void augment_diff_command(CommandDef& command);
// A DiffArgs record.
Result<std::any> read_diff_command(const Matches& matches);
Result<int> run_diff_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
