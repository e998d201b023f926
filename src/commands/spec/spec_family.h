// The working-copy command family: `spec`, `status`, `diff`, `log`,
// `restore` and `rebase`, each with its grammar, reader and run function.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_spec_command(CommandDef& command);
// A SpecCommand.
Result<std::any> spec_command_from_matches(const Matches& matches);
Result<int> run_spec(const CommandContext& ctx, const std::any& args);

void augment_status_args(CommandDef& command);
Result<std::any> status_args_from_matches(const Matches& matches);
Result<int> run_status_command(const CommandContext& ctx, const std::any& args);

void augment_diff_args(CommandDef& command);
// A DiffArgs record.
Result<std::any> diff_args_from_matches(const Matches& matches);
Result<int> run_diff_command(const CommandContext& ctx, const std::any& args);

void augment_log_args(CommandDef& command);
// A LogArgs record.
Result<std::any> log_args_from_matches(const Matches& matches);
Result<int> run_log_command(const CommandContext& ctx, const std::any& args);

void augment_restore_args(CommandDef& command);
// A RestoreArgs record.
Result<std::any> restore_args_from_matches(const Matches& matches);
Result<int> run_restore_command(const CommandContext& ctx, const std::any& args);

void augment_rebase_args(CommandDef& command);
Result<std::any> rebase_args_from_matches(const Matches& matches);
Result<int> run_rebase_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
