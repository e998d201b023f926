#include "commands/dispatch.h"

#include <string>

namespace wick {

Result<int> run_command(const CommandContext&, Commands command) {
  if (command.command == TopCommand::Login || command.command == TopCommand::Context) {
    return Error("login and context are commands of wickctl itself");
  }
  return Error("`" + std::string(top_command_name(command.command)) + "` is not available in this build");
}

}  // namespace wick
