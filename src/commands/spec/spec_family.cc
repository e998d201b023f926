/*
 * Declares the grammar of `spec`, turns parsed matches into a SpecCommand and runs it. The record
 * travels between reading and running inside a std::any, so both sides must name exactly the same
 * type.
 */
#include "commands/spec/spec_family.h"

#include <variant>

#include "commands/framework/command_context.h"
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
          .arg(ArgDef::positional("dir").make_required(false).path().with_help(
              "Directory (default: the current directory)"))
          .arg(ArgDef::option("revision").integer(IntegerRange::i64()).with_help("Revision (default: the latest)")));
  command.subcommand(
      CommandDef("rules", "Print the generated Prometheus rules, including earlier template alert versions")
          .with_effect(CommandEffect::RemoteRead));
}

Result<std::any> read_spec_command(const Matches& matches) {
  const std::string* sub = matches.subcommand_name();
  if (!sub) return missing_subcommand();
  if (*sub == "rules") return std::any(SpecCommand(SpecRules{}));
  if (*sub != "pull") return unrecognized_subcommand(*sub);
  const Matches& m = *matches.subcommand_matches();
  SpecPull args;
  // Both fields stay empty when not given: run_spec_pull then takes the current directory and asks
  // the server for the latest revision.
  if (auto dir = m.get_one("dir")) args.dir = std::filesystem::path(*dir);
  args.revision = m.get_i64("revision");
  return std::any(SpecCommand(std::move(args)));
}

Result<int> run_spec_command(const CommandContext& ctx, const std::any& args) {
  // Throws std::bad_any_cast unless the record came from read_spec_command.
  const auto& command = std::any_cast<const SpecCommand&>(args);
  if (const auto* pull = std::get_if<SpecPull>(&command)) return run_spec_pull(ctx, *pull);
  // SpecRules is the only other alternative; one added to the variant needs its own branch before
  // this line.
  return run_spec_rules(ctx);
}

}  // namespace wick
