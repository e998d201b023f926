#include "commands/import/import_family.h"

#include <filesystem>
#include <vector>

#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "commands/import/import_options.h"
#include "commands/import/importer_table.h"
#include "commands/import/shared/import_targets.h"
#include "commands/import/write_imported_layers.h"
#include "grammar/command_def.h"
#include "grammar/reader_errors.h"
#include "output/terminal_text.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

CommandDef importer_command(const ImporterRow& row) {
  CommandDef command{std::string(row.name), std::string(row.about)};
  command.with_effect(CommandEffect::LocalStage);
  command.arg(ArgDef::positional(std::string(row.input.id))
                  .with_value_name(std::string(row.input.value_name))
                  .path()
                  .with_help(std::string(row.input.help)));
  row.options(command);
  return command;
}

// An importer's refusal quotes the input's names, keys and values: it is
// shown on its one line, escaped as the warnings are, so that no line of it
// passes for one of the program's own.
template <class T>
Result<T> one_line(Result<T> imported) {
  if (imported) return imported;
  return Error(terminal_text(imported.error().to_string()));
}

}  // namespace

void augment_import_command(CommandDef& command) {
  command.require_subcommand();
  for (const ImporterRow& row : importers()) command.subcommand(importer_command(row));
}

Result<std::any> read_import_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  const ImporterRow* row = find_importer(chosen.name);
  if (row == nullptr) return unrecognized_subcommand(chosen.name);
  WICK_ASSIGN(std::string input, required_value(*chosen.matches, row->input.id));
  return std::any(ImportCommand{row, std::move(input), *chosen.matches});
}

// The working copy is looked for first, then the options are checked, and
// only then is the input read; nothing is written before the whole import
// is planned.
Result<int> run_import_command(const CommandContext& ctx, const std::any& args) {
  return run_import(ctx, std::any_cast<const ImportCommand&>(args));
}

Result<int> run_import(const CommandContext& ctx, const ImportCommand& command, const UpdateStepHook& hook) {
  const ImporterRow& importer = *command.importer;
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  WICK_ASSIGN(ImportOptions options, import_options_of(command.args));
  const std::filesystem::path input = ctx.cwd / command.input;
  WICK_ASSIGN(std::vector<ImportedLayer> layers,
              one_line(importer.read(ImportRequest{input, options, command.args, ctx.cwd})));
  return write_imported_layers(ctx, opened.wc, layers,
                               import_source_of(std::string(importer.name), input, import_hosts_of(options)),
                               importer.directory_reads, hook);
}

}  // namespace wick
