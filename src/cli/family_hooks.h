// The one hook through which a command family joins the grammar.
//
// A family gives two functions: its grammar operation, which adds the
// command's subcommands and options to the command's definition, and its
// reader, which builds the family's record from the command's part of a
// parse. The record travels in Commands::args to the family's branch of the
// dispatcher. A top-level command without a family keeps the bare
// definition of the root grammar.
//
// The grammar operation and the reader build on the grammar layer, so they
// live in src/cli beside it; the record and the run functions live with the
// family in src/commands, which the dispatcher can reach.
#pragma once

#include <any>

#include "cli/command_def.h"
#include "cli/matches.h"
#include "commands/dispatch.h"
#include "core/error.h"

namespace wick {

struct FamilyGrammar {
  void (*augment)(CommandDef& command);
  Result<std::any> (*read)(const Matches& matches);
};

// The family of a top-level command, or nullptr while none is built in.
const FamilyGrammar* family_grammar(TopCommand command);

}  // namespace wick
