// `spec`: pull a revision into a working copy, print the generated rules.
#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <variant>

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

void augment_spec_command(CommandDef& command);
// A SpecCommand record.
Result<std::any> read_spec_command(const Matches& matches);
Result<int> run_spec_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
