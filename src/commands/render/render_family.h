// `render`: the config a host's agent would get from the base plus the
// working copy's overlay, rendered by the server.
#pragma once

#include <any>
#include <optional>
#include <string>

#include "core/agent_kind.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct RenderArgs {
  std::string host;
  std::optional<AgentKind> kind;
  std::optional<std::string> version;
  bool base = false;
};

void augment_render_command(CommandDef& command);
// A RenderArgs record.
Result<std::any> read_render_command(const Matches& matches);
Result<int> run_render_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
