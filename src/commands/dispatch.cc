#include "commands/dispatch.h"

#include <string>

#include "commands/family_table.h"

namespace wick {

Result<int> run_command(const CommandContext& ctx, Commands command) {
  if (command.command == TopCommand::Login || command.command == TopCommand::Context) {
    return Error("login and context are commands of wickctl itself");
  }
  if (const CommandFamily* family = find_family(command.command)) return family->run(ctx, command.args);
  return Error("`" + std::string(top_command_name(command.command)) + "` is not available in this build");
}

}  // namespace wick
