#include "commands/spec/spec_family.h"

#include "commands/spec/inspect_commands.h"
#include "commands/spec/move_commands.h"
#include "commands/spec/spec_args.h"
#include "commands/spec/spec_pull.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"

namespace wick {

void augment_spec_command(CommandDef& command) {
  command.require_subcommand();
  command.subcommand(
      CommandDef("pull", "Write the spec tree of a revision into a directory (default: latest revision)")
          .with_effect(CommandEffect::RemoteRead)
          .arg(ArgDef::positional("dir")
                   .make_required(false)
                   .path()
                   .with_help("Directory (default: the current directory)"))
          .arg(ArgDef::option("revision").integer(IntegerRange::i64()).with_help("Revision (default: the latest)")));
  command.subcommand(
      CommandDef("rules", "Print the generated Prometheus rules, including earlier template alert versions")
          .with_effect(CommandEffect::RemoteRead));
}

Result<std::any> spec_command_from_matches(const Matches& matches) {
  const std::string* sub = matches.subcommand_name();
  if (!sub) return missing_subcommand();
  if (*sub == "rules") return std::any(SpecCommand(SpecRules{}));
  if (*sub != "pull") return unrecognized_subcommand(*sub);
  const Matches& m = *matches.subcommand_matches();
  PullArgs args;
  if (auto dir = m.get_one("dir")) args.dir = std::filesystem::path(*dir);
  args.revision = m.get_i64("revision");
  return std::any(SpecCommand(std::move(args)));
}

Result<int> run_spec(const CommandContext& ctx, const std::any& args) {
  const auto& command = std::any_cast<const SpecCommand&>(args);
  if (const auto* pull = std::get_if<PullArgs>(&command)) return run_spec_pull(ctx, *pull);
  return run_spec_rules(ctx);
}

void augment_status_args(CommandDef& command) { command.with_effect(CommandEffect::LocalRead); }

Result<std::any> status_args_from_matches(const Matches&) { return std::any(); }

Result<int> run_status_command(const CommandContext& ctx, const std::any&) { return run_status(ctx); }

void augment_diff_args(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::positional("paths")
               .make_required(false)
               .repeated()
               .with_help("Limit the diff to these files or directories"))
      .arg(ArgDef::flag("stat").with_help("Summary per file; repeated replacements are grouped"));
}

Result<std::any> diff_args_from_matches(const Matches& matches) {
  DiffArgs args;
  args.paths = matches.get_many("paths");
  WICK_ASSIGN(args.stat, read_flag(matches, "stat"));
  return std::any(std::move(args));
}

Result<int> run_diff_command(const CommandContext& ctx, const std::any& args) {
  return run_diff(ctx, std::any_cast<const DiffArgs&>(args));
}

void augment_log_args(CommandDef& command) {
  command.with_effect(CommandEffect::RemoteRead);
  command
      .arg(ArgDef::positional("path")
               .make_required(false)
               .with_help("A file; without it, the revisions of the whole spec"))
      .arg(ArgDef::option("limit").integer(IntegerRange::i64()).with_default("20"));
}

Result<std::any> log_args_from_matches(const Matches& matches) {
  LogArgs args;
  args.path = matches.get_one("path");
  const std::optional<std::int64_t> limit = matches.get_i64("limit");
  if (!limit) return missing_value("limit");
  args.limit = *limit;
  return std::any(std::move(args));
}

Result<int> run_log_command(const CommandContext& ctx, const std::any& args) {
  return run_log(ctx, std::any_cast<const LogArgs&>(args));
}

void augment_restore_args(CommandDef& command) {
  command.with_effect(CommandEffect::LocalStage);
  command
      .arg(ArgDef::option("revision")
               .integer(IntegerRange::i64())
               .make_required()
               .with_help("Revision to take the content from"))
      .arg(ArgDef::positional("paths").repeated().with_help("Files to restore"));
}

Result<std::any> restore_args_from_matches(const Matches& matches) {
  RestoreArgs args;
  const std::optional<std::int64_t> revision = matches.get_i64("revision");
  if (!revision) return missing_value("revision");
  args.revision = *revision;
  args.paths = matches.get_many("paths");
  return std::any(std::move(args));
}

Result<int> run_restore_command(const CommandContext& ctx, const std::any& args) {
  return run_restore(ctx, std::any_cast<const RestoreArgs&>(args));
}

void augment_rebase_args(CommandDef& command) { command.with_effect(CommandEffect::LocalStage); }

Result<std::any> rebase_args_from_matches(const Matches&) { return std::any(); }

Result<int> run_rebase_command(const CommandContext& ctx, const std::any&) { return run_rebase(ctx); }

}  // namespace wick
