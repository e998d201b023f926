#include "commands/connector/connector_family.h"

#include "commands/connector/connector_command.h"

namespace wick {

void augment_connector(CommandDef& command) { augment_connector_commands(command); }

Result<std::any> connector_from_matches(const Matches& matches) {
  WICK_ASSIGN(ConnectorCommand command, connector_command_from_matches(matches));
  return std::any(std::move(command));
}

Result<int> run_connector(const CommandContext& ctx, const std::any& args) {
  return run_connector_command(ctx, std::any_cast<const ConnectorCommand&>(args));
}

}  // namespace wick
