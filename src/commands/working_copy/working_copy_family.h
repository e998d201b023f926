// The working-copy command family: `spec` (pull a revision, print the
// generated rules), `status`, `diff`, `log`, `restore` and `rebase`, each
// with its grammar, reader and run function.
#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct SpecPull {
  std::optional<std::filesystem::path> dir;
  std::optional<std::int64_t> revision;
};
struct SpecRules {};
// The `spec` subcommand given, in grammar order.
using SpecCommand = std::variant<SpecPull, SpecRules>;

// `status` and `rebase` take nothing: they have no record.

struct DiffArgs {
  std::vector<std::string> paths;
  bool stat = false;
};

struct LogArgs {
  std::optional<std::string> path;
  std::int64_t limit = 20;
};

struct RestoreArgs {
  std::int64_t revision = 0;
  std::vector<std::string> paths;
};

void augment_spec_command(CommandDef& command);
// A SpecCommand record.
Result<std::any> read_spec_command(const Matches& matches);
Result<int> run_spec_command(const CommandContext& ctx, const std::any& args);

void augment_status_command(CommandDef& command);
Result<std::any> read_status_command(const Matches& matches);
Result<int> run_status_command(const CommandContext& ctx, const std::any& args);

void augment_diff_command(CommandDef& command);
// A DiffArgs record.
Result<std::any> read_diff_command(const Matches& matches);
Result<int> run_diff_command(const CommandContext& ctx, const std::any& args);

void augment_log_command(CommandDef& command);
// A LogArgs record.
Result<std::any> read_log_command(const Matches& matches);
Result<int> run_log_command(const CommandContext& ctx, const std::any& args);

void augment_restore_command(CommandDef& command);
// A RestoreArgs record.
Result<std::any> read_restore_command(const Matches& matches);
Result<int> run_restore_command(const CommandContext& ctx, const std::any& args);

void augment_rebase_command(CommandDef& command);
Result<std::any> read_rebase_command(const Matches& matches);
Result<int> run_rebase_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
