// `explain`: where an instance or option of a host's agent comes from, with
// the working copy's overlay.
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

struct ExplainArgs {
  std::string host;
  std::string key;
  std::optional<AgentKind> kind;
  bool base = false;
};

void augment_explain_command(CommandDef& command);
// A ExplainArgs record.
Result<std::any> read_explain_command(const Matches& matches);
Result<int> run_explain_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
