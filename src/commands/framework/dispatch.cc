#include "commands/framework/dispatch.h"

#include <utility>

#include "commands/framework/command_context.h"
#include "commands/framework/command_family.h"
#include "commands/framework/kept_save_warning.h"

namespace wick {

Result<int> run_command(const CommandContext& ctx, const ParsedCommand& command) {
  // `login` and `context` need the configuration, which the main body
  // holds, and run before a client is prepared.
  if (!command.family->run) return Error("login and context are commands of wickctl itself");
  Result<int> status = command.family->run(ctx, command.args);
  // An update that stopped half way names the saves it kept, whichever
  // command ran it.
  if (!status) return with_kept_saves_named(std::move(status).error());
  return status;
}

}  // namespace wick
