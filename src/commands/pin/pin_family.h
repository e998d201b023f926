// The `pin` command family: pins that hold agents on a revision, by
// selector and agent kinds or for one agent, for a time or until removed.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/agent_kind.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct PinList {};
struct PinCreate {
  std::int64_t revision = 0;
  std::optional<std::string> selector;
  std::vector<AgentKind> kinds;
  std::optional<std::string> agent;
  std::string reason;
  std::optional<std::string> from;
  std::optional<std::string> until;
};
struct PinDelete {
  std::string id;
};
using PinCommand = std::variant<PinList, PinCreate, PinDelete>;

void augment_pin_command(CommandDef& command);
// A PinCommand record.
Result<std::any> read_pin_command(const Matches& matches);
Result<int> run_pin_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
