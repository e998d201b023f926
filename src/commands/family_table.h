// The command families: for each top-level command built in, its grammar
// operation, its reader and its run function. The root grammar and the
// dispatcher both read this one table, so a family joins the program with
// one row.
#pragma once

#include <any>

#include "commands/top_command.h"
#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct CommandFamily {
  TopCommand command;
  // Adds the command's options and subcommands to its bare definition.
  void (*augment)(CommandDef& command);
  // Builds the family's record from the command's part of a parse.
  Result<std::any> (*read)(const Matches& matches);
  // Runs the command on that record; gives the exit status.
  Result<int> (*run)(const CommandContext& ctx, const std::any& args);
};

// The family of a top-level command, or nullptr while none is built in.
const CommandFamily* find_family(TopCommand command);

}  // namespace wick
