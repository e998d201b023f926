#include "commands/dispatch.h"

#include "commands/family_table.h"

namespace wick {

Result<int> run_command(const CommandContext& ctx, Commands command) {
  // Every other top-level command has a family; these three need the
  // configuration or the grammar, which the main body holds.
  const CommandFamily* family = find_family(command.command);
  if (!family) return Error("login, context and commands are commands of wickctl itself");
  return family->run(ctx, command.args);
}

}  // namespace wick
