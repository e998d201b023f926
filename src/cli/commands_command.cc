/*
 * Prints the registry as one JSON document or as a text table, with the assistant flag narrowing
 * either form, and passes a failed print on as the command's error.
 */
#include "cli/commands_command.h"

#include "cli/registry.h"
#include "core/json.h"
#include "output/print.h"
#include "output/table.h"

namespace wick {

Result<int> run_commands_command(const CommandContext& ctx, const CommandsArgs& args) {
  if (args.json) {
    WICK_TRY(print_json(ctx, commands_json(args.assistant)));
    return 0;
  }
  auto entries = args.assistant ? assistant_command_entries() : collect_command_entries();
  WICK_TRY(print_text(ctx, format_table({"COMMAND", "EFFECT", "PURPOSE"}, registry_rows(entries))));
  return 0;
}

}  // namespace wick
