#include "commands/mib/mib_family.h"

#include "commands/mib/mib_command.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"

namespace wick {

void augment_mib_args(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::option("objects")
               .with_long("object")
               .with_value_name("NAME")
               .repeated()
               .with_help("Only these objects and those below them; with --telegraf, the objects to poll"))
      .arg(ArgDef::flag("telegraf").with_help("Print inputs.snmp options with numeric OIDs for the objects"))
      .arg(ArgDef::option("instance")
               .with_value_name("KEY")
               .with_default("inputs.snmp")
               .with_help("Instance key of the printed options"))
      .arg(ArgDef::positional("files")
               .with_value_name("FILE")
               .repeated()
               .path()
               .with_help("MIB files; names resolve across them and the SNMPv2-SMI roots"));
}

Result<std::any> mib_args_from_matches(const Matches& matches) {
  MibArgs args;
  args.objects = matches.get_many("objects");
  args.telegraf = matches.get_flag("telegraf");
  args.instance = matches.get_one("instance").value_or("inputs.snmp");
  args.files = matches.get_many("files");
  return std::any(std::move(args));
}

Result<int> run_mib(const CommandContext& ctx, const std::any& args) {
  WICK_TRY(run_mib_command(ctx, std::any_cast<const MibArgs&>(args)));
  return 0;
}

}  // namespace wick
