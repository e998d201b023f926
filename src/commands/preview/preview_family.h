// The previews `validate`, `render`, `explain` and `impact`: how the spec
// would behave with the working copy's overlay, evaluated by the server
// without a change set.
#pragma once

#include <any>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/agent_kind.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct ValidateArgs {
  // Empty when none are given.
  std::vector<std::filesystem::path> paths;
};

struct RenderArgs {
  std::string host;
  std::optional<AgentKind> kind;
  std::optional<std::string> version;
  bool base = false;
};

struct ExplainArgs {
  std::string host;
  std::string key;
  std::optional<AgentKind> kind;
  bool base = false;
};

struct ImpactArgs {
  std::vector<std::string> by;
};

void augment_validate_command(CommandDef& command);
// A ValidateArgs record.
Result<std::any> read_validate_command(const Matches& matches);
Result<int> run_validate_command(const CommandContext& ctx, const std::any& args);

void augment_render_command(CommandDef& command);
// A RenderArgs record.
Result<std::any> read_render_command(const Matches& matches);
Result<int> run_render_command(const CommandContext& ctx, const std::any& args);

void augment_explain_command(CommandDef& command);
// An ExplainArgs record.
Result<std::any> read_explain_command(const Matches& matches);
Result<int> run_explain_command(const CommandContext& ctx, const std::any& args);

void augment_impact_command(CommandDef& command);
// An ImpactArgs record.
Result<std::any> read_impact_command(const Matches& matches);
Result<int> run_impact_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
