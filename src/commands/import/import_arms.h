// The run of each `import` subcommand: working copy, options, importer,
// then the layers written and reported.
#pragma once

#include "commands/import/import_args.h"
#include "core/error.h"

namespace wick {

struct CommandContext;

Result<int> run_import_arm(const CommandContext& ctx, const ImportTelegrafArgs& args);
Result<int> run_import_arm(const CommandContext& ctx, const ImportVectorArgs& args);
Result<int> run_import_arm(const CommandContext& ctx, const ImportLogstashArgs& args);
Result<int> run_import_arm(const CommandContext& ctx, const ImportHieraArgs& args);
Result<int> run_import_arm(const CommandContext& ctx, const ImportBeatsArgs& args);

// `import filebeat` and `import winlogbeat`: the one layer of import_beats
// with its routes and Secrets.
Result<int> import_elastic_config(const ImportVectorArgs& args, const CommandContext& ctx, BeatKind kind);

}  // namespace wick
