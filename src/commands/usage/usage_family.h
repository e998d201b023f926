// The `usage` command family: the hosts that collect software usage, and
// what one host collects and how collection goes.
#pragma once

#include <any>
#include <string>
#include <variant>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct UsageList {};
struct UsageShow {
  std::string host;
};
using UsageCommand = std::variant<UsageList, UsageShow>;

void augment_usage_command(CommandDef& command);
// A UsageCommand record.
Result<std::any> read_usage_command(const Matches& matches);
Result<int> run_usage_command(const CommandContext& ctx, const std::any& command);

}  // namespace wick
