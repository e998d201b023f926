// The `import` command family: existing agent configs (Telegraf, Vector,
// Logstash, Hiera data, Beats) turned into layers of the working copy, one
// subcommand per row of the table of importers (importer_table.h).
#pragma once

#include <any>
#include <string>

#include "core/error.h"
#include "grammar/matches.h"
#include "workcopy/update_steps.h"

namespace wick {

struct CommandDef;
struct CommandContext;
struct ImporterRow;

// An import as the command line asks it: the importer's row, its input as
// given and the subcommand's part of the parse, its options read when the
// import runs.
struct ImportCommand {
  const ImporterRow* importer = nullptr;
  std::string input;
  Matches args;
};

void augment_import_command(CommandDef& command);
// An ImportCommand record.
Result<std::any> read_import_command(const Matches& matches);
Result<int> run_import_command(const CommandContext& ctx, const std::any& args);
// The import `command` asks for, the steps of its update given to `hook`
// (workcopy/update_steps.h), which tests stop it at.
Result<int> run_import(const CommandContext& ctx, const ImportCommand& command, const UpdateStepHook& hook = {});

}  // namespace wick
