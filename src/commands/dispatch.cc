#include "commands/dispatch.h"

#include <any>
#include <string>

#include "commands/mib_command.h"

namespace wick {

Result<int> run_command(const CommandContext& ctx, Commands command) {
  if (command.command == TopCommand::Login || command.command == TopCommand::Context) {
    return Error("login and context are commands of wickctl itself");
  }
  if (command.command == TopCommand::Mib) {
    WICK_TRY(run_mib_command(ctx, std::any_cast<const MibArgs&>(command.args)));
    return 0;
  }
  return Error("`" + std::string(top_command_name(command.command)) + "` is not available in this build");
}

}  // namespace wick
