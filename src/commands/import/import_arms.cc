/*
 * Runs each import subcommand through the overload picked by its argument record. Apart from the
 * ImportBeatsArgs one, which hands on to import_elastic_config, they open the working copy for
 * writing, turn the arguments into options, call an importer and pass its layers to
 * write_imported_layers. The write comes last, so a failed step ends the run before it is reached.
 * Input paths are joined to ctx.cwd, not to the working copy.
 */
#include "commands/import/import_arms.h"

#include "commands/import/import_options.h"
#include "commands/import/write_imported_layers.h"
#include "importers/beats/beats_import.h"
#include "importers/hiera/hiera_import.h"
#include "importers/logstash/pipeline_import.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/vector/vector_import.h"
#include "output/command_context.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/working_copy.h"

namespace wick {

namespace {

// The one place where the shared record is spread into build_import_options, so the importers that
// take these options get them built alike.
Result<ImportOptions> options_of(const SharedImportArgs& shared) {
  return build_import_options(shared.owner, shared.selector, shared.precedence, shared.prefix);
}

}  // namespace

Result<int> run_import_arm(const CommandContext& ctx, const ImportTelegrafArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  // Refers into opened, which must therefore outlive the write below.
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(std::vector<ImportedLayer> layers, read_telegraf_config_dir(ctx.cwd / args.dir, options));
  // The second directory is read with the same options, but its layers are never passed to the
  // write. They only go to the report, together with the main ones.
  if (args.local) {
    WICK_ASSIGN(std::vector<ImportedLayer> local, read_telegraf_config_dir(ctx.cwd / *args.local, options));
    report_side_by_side_inputs(layers, local);
  }
  return write_imported_layers(ctx, wc, layers);
}

Result<int> run_import_arm(const CommandContext& ctx, const ImportVectorArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(std::vector<ImportedLayer> layers, import_vector(ctx.cwd / args.path, options));
  return write_imported_layers(ctx, wc, layers);
}

Result<int> run_import_arm(const CommandContext& ctx, const ImportLogstashArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(std::vector<ImportedLayer> layers, import_logstash(ctx.cwd / args.path, options, args.escapes));
  return write_imported_layers(ctx, wc, layers);
}

// This record has no selector or precedence, so options_of does not apply and the options are made
// from owner, prefix and the parsed facts.
Result<int> run_import_arm(const CommandContext& ctx, const ImportHieraArgs& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(auto facts, parse_fact_values(args.facts));
  HieraImportOptions options{args.owner, args.prefix, std::move(facts)};
  WICK_ASSIGN(HieraImport imported, import_hiera(ctx.cwd / args.dir, options));
  // Warnings about the import as a whole are appended behind the first layer's own, because the
  // writer is handed only the layers and would not see them otherwise.
  auto& first = imported.layers.front().warnings;
  first.insert(first.end(), imported.warnings.begin(), imported.warnings.end());
  return write_imported_layers(ctx, wc, imported.layers);
}

Result<int> run_import_arm(const CommandContext& ctx, const ImportBeatsArgs& args) {
  return import_elastic_config(args.args, ctx, args.kind);
}

// Serves every BeatKind with one body: the kind only selects what import_beats reads, and the rest
// follows the other imports.
Result<int> import_elastic_config(const ImportVectorArgs& args, const CommandContext& ctx, BeatKind kind) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(ImportedLayer layer, import_beats(kind, ctx.cwd / args.path, options));
  // The writer takes a list, so the single layer is wrapped in one.
  return write_imported_layers(ctx, wc, {std::move(layer)});
}

}  // namespace wick
