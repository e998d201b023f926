// The `rollout` command family: rollouts of a revision to the agents of one
// kind, from the start through each stage to the end.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/agent_kind.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct RolloutList {
  std::optional<std::string> state;
};
struct RolloutShow {
  std::string ro;
};
struct RolloutStart {
  AgentKind kind = AgentKind::Telegraf;
  std::optional<std::int64_t> to;
  std::optional<std::string> policy;
};
// The subcommands that post to a rollout (pause, resume, advance, abort,
// approve, start-stage): `action` is the subcommand's name, also the last
// segment of the path posted to.
struct RolloutAction {
  std::string action;
  std::string ro;
  std::optional<std::string> reason;
};
struct RolloutWait {
  std::string ro;
};
using RolloutCommand = std::variant<RolloutList, RolloutShow, RolloutStart, RolloutAction, RolloutWait>;

void augment_rollout_command(CommandDef& command);
// A RolloutCommand record.
Result<std::any> read_rollout_command(const Matches& matches);
Result<int> run_rollout_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
