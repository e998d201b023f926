/*
 * Makes a command's definition from its table row, either whole or as a stub that leaves the rest
 * to a build function.
 */
#include "commands/framework/command_family.h"

#include <string>

#include "grammar/command_def.h"

namespace wick {

CommandDef top_command_def(const CommandFamily& family) {
  CommandDef cmd{std::string(family.name)};
  if (family.takes == Takes::Subcommands) cmd.require_subcommand();
  family.augment(cmd);
  // Set after augment, so the row's description wins over one that augment may have put there.
  cmd.about = std::string(family.about);
  return cmd;
}

CommandDef top_command_stub(const CommandFamily& family, CommandDef (*build)(std::string_view name)) {
  CommandDef cmd{std::string(family.name), std::string(family.about)};
  if (family.takes == Takes::Subcommands) cmd.require_subcommand();
  cmd.build = build;
  return cmd;
}

}  // namespace wick
