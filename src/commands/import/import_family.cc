#include "commands/import/import_family.h"

#include <map>

#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "commands/import/import_prefix.h"
#include "commands/import/write_imported_layers.h"
#include "core/json.h"
#include "core/selector.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/usage_error.h"
#include "importers/beats/beats_import.h"
#include "importers/hiera/hiera_import.h"
#include "importers/import_types.h"
#include "importers/logstash/pipeline_import.h"
#include "importers/telegraf/telegraf_import.h"
#include "importers/vector/vector_import.h"
#include "output/terminal_text.h"
#include "workcopy/import_targets.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

constexpr const char* kPathHelp = "A config file or a config directory";

CommandDef& shared_options(CommandDef& command) {
  return command
      .arg(
          ArgDef::option("owner").with_value_name("OWNER").with_default("admins").with_help("Owner team of the layers"))
      .arg(ArgDef::option("selector")
               .with_value_name("SELECTOR")
               .with_help("Selector of the layers, short form (default: every host)"))
      .arg(ArgDef::option("precedence")
               .with_value_name("PRECEDENCE")
               .integer(IntegerRange::i64())
               .allow_leading_hyphen()
               .with_default("400"))
      .arg(ArgDef::option("prefix")
               .with_value_name("PREFIX")
               .with_default("layers/imported")
               .with_help("Directory of the layers in the working copy"));
}

CommandDef path_command(std::string name, std::string about, std::string path_help) {
  CommandDef command(std::move(name), std::move(about));
  command.arg(ArgDef::positional("path").with_value_name("PATH").path().with_help(std::move(path_help)));
  shared_options(command);
  return command;
}

SharedImportArgs read_shared(const Matches& m) {
  SharedImportArgs shared;
  shared.owner = m.get_one("owner").value_or("admins");
  shared.selector = m.get_one("selector");
  shared.precedence = m.get_i64("precedence").value_or(400);
  shared.prefix = m.get_one("prefix").value_or("layers/imported");
  return shared;
}

// "invalid selector: {}" as a usage error.
Error invalid_selector_error(std::string_view parser_message) {
  return usage_error("invalid selector: " + std::string(parser_message));
}

// The selector text, when given, must parse; it is kept in object form.
Result<ImportOptions> build_import_options(std::string owner, const std::optional<std::string>& selector,
                                           std::int64_t precedence, std::string prefix) {
  ImportOptions options;
  if (selector) {
    auto parsed = parse_label_selector(*selector);
    if (!parsed) return invalid_selector_error(parsed.error().to_string());
    options.selector = label_selector_to_json(*parsed);
  }
  options.owner = std::move(owner);
  options.prefix = std::move(prefix);
  options.precedence = precedence;
  return options;
}

// VAR=LABEL values split at the first "=", both sides trimmed; a later VAR
// replaces an earlier one.
Result<std::map<std::string, std::string>> parse_fact_values(const std::vector<std::string>& values) {
  std::map<std::string, std::string> facts;
  for (const std::string& value : values) {
    std::size_t eq = value.find('=');
    if (eq == std::string::npos) return Error("--fact " + value + ": expected VAR=LABEL");
    facts[std::string(trim(std::string_view(value).substr(0, eq)))] =
        std::string(trim(std::string_view(value).substr(eq + 1)));
  }
  return facts;
}

// The options, once the selector parses and the prefix names a directory
// of layers; the prefix in its normal form.
Result<ImportOptions> options_of(const SharedImportArgs& shared) {
  WICK_ASSIGN(ImportOptions options,
              build_import_options(shared.owner, shared.selector, shared.precedence, shared.prefix));
  WICK_ASSIGN(options.prefix, normalize_import_prefix(shared.prefix));
  return options;
}

// The options of `options` that say which hosts the layers are for.
ImportHosts hosts_of(const ImportOptions& options) {
  return ImportHosts{options.owner, options.selector.value_or(Json::object())};
}

// An importer's refusal quotes the input's names, keys and values: it is
// shown on its one line, escaped as the warnings are, so that no line of it
// passes for one of the program's own.
template <class T>
Result<T> one_line(Result<T> imported) {
  if (imported) return imported;
  return Error(terminal_text(imported.error().to_string()));
}

Result<int> run_one(const CommandContext& ctx, const ImportTelegraf& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(std::vector<ImportedLayer> layers, one_line(read_telegraf_config_dir(ctx.cwd / args.dir, options)));
  if (args.local) {
    WICK_ASSIGN(std::vector<ImportedLayer> local, one_line(read_telegraf_config_dir(ctx.cwd / *args.local, options)));
    report_side_by_side_inputs(layers, local);
  }
  return write_imported_layers(ctx, wc, layers, import_source_of("telegraf", ctx.cwd / args.dir, hosts_of(options)));
}

Result<int> run_one(const CommandContext& ctx, const ImportVector& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(std::vector<ImportedLayer> layers, one_line(import_vector(ctx.cwd / args.path, options)));
  return write_imported_layers(ctx, wc, layers, import_source_of("vector", ctx.cwd / args.path, hosts_of(options)));
}

Result<int> run_one(const CommandContext& ctx, const ImportLogstash& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(std::vector<ImportedLayer> layers, one_line(import_logstash(ctx.cwd / args.path, options, args.escapes)));
  return write_imported_layers(ctx, wc, layers, import_source_of("logstash", ctx.cwd / args.path, hosts_of(options)));
}

Result<int> run_one(const CommandContext& ctx, const ImportHiera& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(std::string prefix, normalize_import_prefix(args.prefix));
  WICK_ASSIGN(auto facts, parse_fact_values(args.facts));
  HieraImportOptions options{args.owner, std::move(prefix), std::move(facts)};
  WICK_ASSIGN(HieraImport imported, one_line(import_hiera(ctx.cwd / args.dir, options)));
  auto& first = imported.layers.front().warnings;
  first.insert(first.end(), imported.warnings.begin(), imported.warnings.end());
  // The hierarchy's levels give the layers their selectors.
  return write_imported_layers(ctx, wc, imported.layers,
                               import_source_of("hiera", ctx.cwd / args.dir, ImportHosts{args.owner}));
}

Result<int> run_one(const CommandContext& ctx, const ImportBeats& args) {
  WICK_ASSIGN(OpenedWorkingCopy opened, open_working_copy(ctx, WorkingCopyAccess::Write));
  const WorkingCopy& wc = opened.wc;
  WICK_ASSIGN(ImportOptions options, options_of(args.shared));
  WICK_ASSIGN(ImportedLayer layer, one_line(import_beats(args.kind, ctx.cwd / args.path, options)));
  return write_imported_layers(
      ctx, wc, {std::move(layer)},
      import_source_of(std::string(beat_name(args.kind)), ctx.cwd / args.path, hosts_of(options)));
}

}  // namespace

void augment_import_command(CommandDef& command) {
  command.require_subcommand();
  CommandDef telegraf("telegraf", "Turn a Telegraf config directory into layers");
  telegraf.with_effect(CommandEffect::LocalStage);
  telegraf.arg(ArgDef::positional("dir").with_value_name("DIR").path().with_help(
      "telegraf.conf or a directory of *.conf files"));
  telegraf.arg(ArgDef::option("local").with_value_name("LOCAL").path().with_help(
      "Side-by-side mode: the config directory that stays on the hosts; its input plugins that the import also "
      "defines are reported"));
  shared_options(telegraf);
  command.subcommand(std::move(telegraf));
  command.subcommand(path_command("vector", "Turn a Vector config file or config directory into layers", kPathHelp)
                         .with_effect(CommandEffect::LocalStage));
  CommandDef logstash = path_command("logstash", "Turn a Logstash pipeline config file or directory into layers",
                                     "A pipeline config file, or a directory of them (one pipeline)");
  logstash.with_effect(CommandEffect::LocalStage);
  logstash.arg(ArgDef::flag("escapes").with_help("The config is read with config.support_escapes: true"));
  command.subcommand(std::move(logstash));
  CommandDef hiera("hiera",
                   "Turn a Hiera 5 hierarchy's telegraf::* data into Telegraf layers, a precedence band per level");
  hiera.with_effect(CommandEffect::LocalStage);
  hiera.arg(ArgDef::positional("dir").with_value_name("DIR").path().with_help(
      "The directory with hiera.yaml (a Puppet environment or module)"));
  hiera.arg(
      ArgDef::option("owner").with_value_name("OWNER").with_default("admins").with_help("Owner team of the layers"));
  hiera.arg(ArgDef::option("prefix")
                .with_value_name("PREFIX")
                .with_default("layers/hiera")
                .with_help("Directory of the layers in the working copy, one subdirectory per level"));
  hiera.arg(ArgDef::option("facts")
                .with_long("fact")
                .with_value_name("VAR=LABEL")
                .repeated()
                .with_help("The label a fact or variable of the hierarchy's paths corresponds to, e.g. "
                           "::datacenter=dc (repeatable)"));
  command.subcommand(std::move(hiera));
  command.subcommand(path_command("filebeat",
                                  "Turn filebeat.yml, or a directory of Filebeat instances of one host, into an "
                                  "Elastic Agent layer with routes",
                                  kPathHelp)
                         .with_effect(CommandEffect::LocalStage));
  command.subcommand(path_command("winlogbeat",
                                  "Turn winlogbeat.yml, or a directory of Winlogbeat instances of one host, into an "
                                  "Elastic Agent layer with routes",
                                  kPathHelp)
                         .with_effect(CommandEffect::LocalStage));
}

Result<std::any> read_import_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand chosen, chosen_subcommand(matches));
  const Matches& m = *chosen.matches;
  if (chosen.name == "telegraf") {
    ImportTelegraf args;
    WICK_ASSIGN(args.dir, required_value(m, "dir"));
    args.local = m.get_one("local");
    args.shared = read_shared(m);
    return std::any(ImportCommand(std::move(args)));
  }
  if (chosen.name == "hiera") {
    ImportHiera args;
    WICK_ASSIGN(args.dir, required_value(m, "dir"));
    args.owner = m.get_one("owner").value_or("admins");
    args.prefix = m.get_one("prefix").value_or("layers/hiera");
    args.facts = m.get_many("facts");
    return std::any(ImportCommand(std::move(args)));
  }
  WICK_ASSIGN(std::string path, required_value(m, "path"));
  SharedImportArgs shared = read_shared(m);
  if (chosen.name == "vector") return std::any(ImportCommand(ImportVector{std::move(path), std::move(shared)}));
  if (chosen.name == "logstash") {
    return std::any(ImportCommand(ImportLogstash{std::move(path), std::move(shared), m.get_flag("escapes")}));
  }
  if (chosen.name == "filebeat" || chosen.name == "winlogbeat") {
    const BeatKind kind = chosen.name == "filebeat" ? BeatKind::Filebeat : BeatKind::Winlogbeat;
    return std::any(ImportCommand(ImportBeats{kind, std::move(path), std::move(shared)}));
  }
  return unrecognized_subcommand(chosen.name);
}

Result<int> run_import_command(const CommandContext& ctx, const std::any& args) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const ImportCommand&>(args));
}

}  // namespace wick
