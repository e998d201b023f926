// The `targets` command family: target sets, their targets, kept versions,
// differences and runs, and pushes of a set's targets from a file.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct TargetsList {};
struct TargetsShow {
  std::string name;
  std::optional<std::uint32_t> version;
  std::optional<std::string> q;
};
struct TargetsVersions {
  std::string name;
};
struct TargetsDiff {
  std::string name;
  std::uint32_t version = 0;
  std::optional<std::uint32_t> against;
};
struct TargetsRuns {
  std::string name;
};
struct TargetsPush {
  std::string name;
  std::string file;
  bool dry_run = false;
};
using TargetsCommand = std::variant<TargetsList, TargetsShow, TargetsVersions, TargetsDiff, TargetsRuns, TargetsPush>;

void augment_targets_command(CommandDef& command);
// A TargetsCommand record.
Result<std::any> read_targets_command(const Matches& matches);
Result<int> run_targets_command(const CommandContext& ctx, const std::any& command);

}  // namespace wick
