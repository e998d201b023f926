#include "commands/framework/dispatch.h"

#include "commands/framework/command_context.h"
#include "commands/framework/command_family.h"

namespace wick {

Result<int> run_command(const CommandContext& ctx, const ParsedCommand& command) {
  // `login` and `context` need the configuration, which the main body
  // holds, and run before a client is prepared.
  if (!command.family->run) return Error("login and context are commands of wickctl itself");
  return command.family->run(ctx, command.args);
}

}  // namespace wick
