// `log`: the revisions that changed a file, or those of the whole spec.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct LogArgs {
  std::optional<std::string> path;
  std::int64_t limit = 20;
};

void augment_log_command(CommandDef& command);
// A LogArgs record.
Result<std::any> read_log_command(const Matches& matches);
Result<int> run_log_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
